/*
 * Checks the plain value behaviour of the settings records: what the factories return, how close
 * two records must be to count as equal, how they hash, how switched-off parts collapse for use as
 * a key, and how bad numbers are corrected. Each test builds its records from a factory or default
 * constructor, alters them through setters and compares the results. No canvas, polygon or mesh is
 * involved, and no state passes from one test to the next. Equality, Hash and normalizedForKey
 * have to agree with one another, so a field added to a record affects several tests here.
 */
#include "TarnModules/ProceduralPolygons/PolygonSettings.h"

#include <gtest/gtest.h>

namespace
{
using namespace TarnModules::ProceduralPolygons;

TEST(PolygonSettings, FactoriesGiveTheDocumentedDefaults)
{
    const BodySettings body = BodySettings::DefaultValues();
    EXPECT_TRUE(body.hasBody());
    EXPECT_EQ(body.color(), Color::White());
    EXPECT_EQ(body.m_antialiasing, LineWidth::Custom(1.0f, OutlinePosition::Outside));
    EXPECT_FALSE(BodySettings::WithoutBody().hasBody());
    // Dropping the body leaves the antialiasing at its default, so a body that is switched on
    // again keeps its soft edge.
    EXPECT_EQ(BodySettings::WithoutBody().m_antialiasing, body.m_antialiasing);
    EXPECT_EQ(BodySettings::Colored({1, 0, 0, 1}).color(), (Color{1, 0, 0, 1}));

    const StrokeSettings stroke = StrokeSettings::DefaultValues();
    EXPECT_TRUE(stroke.hasStroke());
    EXPECT_EQ(stroke.width(), 3.0f);
    EXPECT_EQ(stroke.position(), OutlinePosition::Inside);
    EXPECT_EQ(stroke.color(), Color::Black());
    EXPECT_EQ(stroke.m_antialiasing, LineWidth::Custom(1.0f, OutlinePosition::Center));
    EXPECT_FALSE(stroke.tiling());

    // Switched off, the stroke keeps every other default.
    StrokeSettings without = StrokeSettings::WithoutStroke();
    EXPECT_FALSE(without.hasStroke());
    // Flipping the switch back is enough to equal the default record, which shows that
    // WithoutStroke changes nothing but the switch.
    without.SetHasStroke(true);
    EXPECT_EQ(without, stroke);

    const StrokeSettings colored = StrokeSettings::Colored({0, 1, 0, 1}, 7.0f, OutlinePosition::Outside);
    EXPECT_EQ(colored.width(), 7.0f);
    EXPECT_EQ(colored.position(), OutlinePosition::Outside);
    EXPECT_EQ(colored.m_antialiasing, stroke.m_antialiasing);

    const ShadowSettings shadow = ShadowSettings::DefaultValues();
    EXPECT_FALSE(shadow.hasShadow());
    EXPECT_EQ(shadow.width(), 5.0f);
    EXPECT_EQ(shadow.offset(), 5.0f);
    EXPECT_EQ(shadow.angle(), 0.0f);
    // Custom switches the shadow on by itself, while the default record above has it off.
    EXPECT_TRUE(ShadowSettings::Custom(2, 3, 90, Color::Black(), LineWidth::WithoutLine()).hasShadow());

    EXPECT_EQ(VerticesSettings::DefaultValues(), VerticesSettings::Custom(10.0f, 32));
    const StrokeTilingSettings tiling = StrokeTilingSettings::Custom({2, 3}, {0.5f, 0}, true);
    EXPECT_TRUE(tiling.hasTiling());
    EXPECT_EQ(tiling.scale(), Vector2(2, 3));
    // A record without tiling still carries the neutral scale (1, 1); only key normalization,
    // tested further down, turns a hidden stroke's scale into (0, 0).
    EXPECT_EQ(StrokeTilingSettings::WithoutTiling().scale(), Vector2(1, 1));
    EXPECT_EQ(LineWidth::DefaultValues(), LineWidth::Custom(0.0f, OutlinePosition::Center));
}

TEST(PolygonSettings, ColorsWithinAMillionthAreEqualAndWithinAThousandthAreNot)
{
    // The deltas lie on both sides of the tolerance, which is somewhere between 1e-6 and 1e-3. The
    // negative one catches a comparison that forgets the absolute value: 0.499 - 0.5 is below any
    // positive limit, yet the colours differ.
    const struct
    {
        float delta;
        bool equal;
    } cases[] = {{0.0f, true}, {1e-6f, true}, {1e-3f, false}, {-1e-3f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.delta);
        EXPECT_EQ(BodySettings::Colored({0.5f, 0.5f, 0.5f, 1}) ==
                      BodySettings::Colored({0.5f + c.delta, 0.5f, 0.5f, 1}),
                  c.equal);
        StrokeSettings a, b;
        // The default stroke is black, so a delta of zero rebuilds the default colour and the
        // records must be equal.
        b.SetColor({0, 0, c.delta, 1});
        EXPECT_EQ(a == b, c.equal);
        // The tiling offset goes through the same tolerance as colours, here starting from the
        // default offset.
        StrokeSettings ta, tb;
        tb.SetTilingOffset({c.delta, 0.0f});
        EXPECT_EQ(ta == tb, c.equal);
    }
}

TEST(PolygonSettings, EveryFieldTakesPartInEquality)
{
    // Each copy departs from the base in a single field, so a comparison that skips that field
    // finds the pair equal and fails. The new value must differ from the base's, such as width 6
    // against 5.
    const ShadowSettings base =
        ShadowSettings::Custom(5, 5, 0, Color::Black(), {1, OutlinePosition::Outside});
    ShadowSettings changed[6] = {base, base, base, base, base, base};
    changed[0].SetHasShadow(false);
    changed[1].SetWidth(6);
    changed[2].SetOffset(6);
    changed[3].SetAngle(1);
    changed[4].SetAntialiasingWidth(2);
    changed[5].SetAntialiasingPosition(OutlinePosition::Inside);
    for (const ShadowSettings& other : changed)
        EXPECT_FALSE(base == other);

    StrokeSettings stroke;
    StrokeSettings strokes[5] = {stroke, stroke, stroke, stroke, stroke};
    strokes[0].SetWidth(2);
    strokes[1].SetPosition(OutlinePosition::Center);
    // Tiling is off by default, so switching it on is the change; the two lines after it alter
    // tiling fields while tiling itself stays off, and these still count.
    strokes[2].SetTiling(true);
    strokes[3].SetTilingRotate(true);
    strokes[4].SetTilingScale({2, 1});
    for (const StrokeSettings& other : strokes)
        EXPECT_FALSE(stroke == other);
    EXPECT_FALSE(VerticesSettings::Custom(10, 32) == VerticesSettings::Custom(10, 31));
}

TEST(PolygonSettings, EqualRecordsHashAlikeAndHiddenPartsNormalizeToOneKey)
{
    // Two invisible bodies differ in colour, and plain equality sees that. As keys they must
    // match, because nothing drawn depends on the colour of a hidden body; normalization therefore
    // replaces both colours with Clear.
    BodySettings hiddenRed = BodySettings::WithoutBody();
    hiddenRed.SetColor({1, 0, 0, 1});
    BodySettings hiddenBlue = BodySettings::WithoutBody();
    hiddenBlue.SetColor({0, 0, 1, 1});
    EXPECT_FALSE(hiddenRed == hiddenBlue);
    EXPECT_EQ(hiddenRed.normalizedForKey(), hiddenBlue.normalizedForKey());
    EXPECT_EQ(hiddenRed.normalizedForKey().Hash(), hiddenBlue.normalizedForKey().Hash());
    EXPECT_EQ(hiddenRed.normalizedForKey().color(), Color::Clear());
    EXPECT_EQ(hiddenRed.normalizedForKey().antialiasingPosition(), OutlinePosition::Outside);

    // Width 9 and the tiling switch mean nothing while the stroke is off, so both vanish from the
    // key.
    StrokeSettings wide = StrokeSettings::WithoutStroke();
    wide.SetWidth(9);
    wide.SetTiling(true);
    EXPECT_EQ(wide.normalizedForKey(), StrokeSettings::WithoutStroke().normalizedForKey());
    EXPECT_EQ(wide.normalizedForKey().tilingScale(), Vector2(0, 0));
    // A default shadow is switched off, so its offset of 40 must not yield a key of its own.
    ShadowSettings far;
    far.SetOffset(40);
    EXPECT_EQ(far.normalizedForKey(), ShadowSettings::WithoutShadow().normalizedForKey());

    // A drawn part normalizes to itself.
    const BodySettings shown = BodySettings::Colored({0.2f, 0.3f, 0.4f, 1});
    EXPECT_EQ(shown.normalizedForKey().color(), shown.color());

    // Equal values hash alike, positive and negative zero included.
    EXPECT_EQ(HashOf(0.0f), HashOf(-0.0f));
    EXPECT_EQ(StrokeSettings::DefaultValues().Hash(), StrokeSettings::DefaultValues().Hash());
    // Hashes may collide in general; this pair is pinned to show that the body switch feeds the
    // hash.
    EXPECT_NE(BodySettings::DefaultValues().Hash(), BodySettings::WithoutBody().Hash());
}

TEST(PolygonSettings, ValidationRaisesNegativeWidthsAndTooFewVertices)
{
    ShadowSettings shadow;
    shadow.SetWidth(-2);
    shadow.SetAntialiasingWidth(-1);
    shadow.Validate();
    EXPECT_EQ(shadow.width(), 0.0f);
    EXPECT_EQ(shadow.antialiasingWidth(), 0.0f);

    StrokeSettings stroke;
    stroke.SetWidth(-3);
    // NaN compares false with every number, so a bare "less than zero" test would let it through.
    // Validate has to turn it into 0 as well.
    stroke.SetAntialiasingWidth(std::numeric_limits<float>::quiet_NaN());
    stroke.Validate();
    EXPECT_EQ(stroke.width(), 0.0f);
    EXPECT_EQ(stroke.antialiasingWidth(), 0.0f);

    // Units per vertex may not fall below 0 and the maximum not below 1: {-1, 0} becomes {0, 1}.
    // The row {0, 1} sits exactly on both limits and passes unchanged, and {5, -4} shows that each
    // field is corrected on its own.
    const struct
    {
        float units;
        int32_t max;
        float wantedUnits;
        int32_t wantedMax;
    } cases[] = {{-1.0f, 0, 0.0f, 1}, {5.0f, -4, 5.0f, 1}, {0.0f, 1, 0.0f, 1}, {3.0f, 12, 3.0f, 12}};
    for (const auto& c : cases)
    {
        VerticesSettings v = VerticesSettings::Custom(c.units, c.max);
        v.Validate();
        EXPECT_EQ(v.unitsPerVertexInRounds(), c.wantedUnits);
        EXPECT_EQ(v.maxVerticesInRound(), c.wantedMax);
    }
}

} // namespace
