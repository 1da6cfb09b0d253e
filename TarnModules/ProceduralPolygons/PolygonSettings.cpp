/*
 * Compares, hashes, normalizes and clamps the plain settings records, so that a mesh can be looked
 * up by how its polygon looks. Each record's hash is an XOR of its fields' hashes, which come from
 * the HashOf overloads. normalizedForKey belongs before a key comparison: it swaps a hidden part
 * for one fixed record, so that leftover values do not count. Validate is a separate step that the
 * factories do not take, so a record can hold a negative width until it is run.
 */
#include "TarnModules/ProceduralPolygons/PolygonSettings.h"

#include <bit>

namespace TarnModules::ProceduralPolygons
{
namespace
{
constexpr float APPROXIMATE_EPSILON = 1e-10f;

uint32_t Mix(uint32_t x) noexcept
{
    // Each step can be undone (a shift with XOR, or a product with an odd number modulo 2^32), so
    // different inputs never share a result. Zero stays zero.
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// Not-a-number counts as negative: a width that is no number draws as no width.
float AtLeastZero(float value) noexcept
{
    // Written with >= because a comparison with not-a-number is false; testing for value < 0
    // instead would let it through.
    return value >= 0.0f ? value : 0.0f;
}

const Color ZERO_COLOR{0.0f, 0.0f, 0.0f, 0.0f};
const LineWidth ZERO_LINE{0.0f, OutlinePosition::Outside};
} // namespace

bool ApproximatelyEqual(const Color& a, const Color& b) noexcept
{
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    // No root is taken: a squared distance of 1e-10 is a distance of 1e-5. One 8-bit step in a
    // channel, 1/255, squares to about 1.5e-5, so neighbouring shades stay different.
    return dr * dr + dg * dg + db * db + da * da < APPROXIMATE_EPSILON;
}

bool ApproximatelyEqual(Vector2 a, Vector2 b) noexcept
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy < APPROXIMATE_EPSILON;
}

uint32_t HashOf(float value) noexcept
{
    return Mix(value == 0.0f ? 0u : std::bit_cast<uint32_t>(value));
}
uint32_t HashOf(int32_t value) noexcept
{
    // The constant keeps 0 from hashing to 0, as Mix alone would have it; OutlinePosition::Outside
    // is 0 and would otherwise add nothing to a record's hash.
    return Mix(static_cast<uint32_t>(value) ^ 0x5bd1e995u);
}
uint32_t HashOf(bool value) noexcept
{
    return value ? 0x27d4eb2fu : 0x165667b1u;
}
uint32_t HashOf(Vector2 value) noexcept
{
    // Rotated so that (a, b) and (b, a) differ and (a, a) does not cancel to zero.
    return HashOf(value.x) ^ std::rotl(HashOf(value.y), 13);
}
uint32_t HashOf(const Color& value) noexcept
{
    // Each channel is turned by a different amount; with no turns, the equal r and g of a grey
    // would cancel and pure red would hash like pure blue.
    return HashOf(value.r) ^ std::rotl(HashOf(value.g), 7) ^ std::rotl(HashOf(value.b), 14) ^
           std::rotl(HashOf(value.a), 21);
}

float PositionFactor(OutlinePosition position) noexcept
{
    // A band 4 wide moves its middle 2 outward for Outside, so it spans 0 to 4 beyond the line;
    // Inside mirrors that. Center, or a value outside the enum, ends at 0.
    switch (position)
    {
    case OutlinePosition::Outside:
        return 0.5f;
    case OutlinePosition::Inside:
        return -0.5f;
    case OutlinePosition::Center:
        break;
    }
    return 0.0f;
}

uint32_t LineWidth::Hash() const noexcept
{
    return HashOf(m_width) ^ HashOf(static_cast<int32_t>(m_position));
}

// ---- Body

BodySettings BodySettings::WithoutBody() noexcept
{
    // Colour and antialiasing keep their defaults, so a later SetHasBody(true) shows the default
    // body.
    BodySettings s;
    s.m_hasBody = false;
    return s;
}

BodySettings BodySettings::Colored(const Color& color) noexcept
{
    BodySettings s;
    s.m_color = color;
    return s;
}

BodySettings BodySettings::Custom(const Color& color, LineWidth antialiasing) noexcept
{
    return {true, color, antialiasing};
}

bool BodySettings::Equals(const BodySettings& o) const noexcept
{
    return m_hasBody == o.m_hasBody && ApproximatelyEqual(m_color, o.m_color) &&
           m_antialiasing == o.m_antialiasing;
}

uint32_t BodySettings::Hash() const noexcept
{
    return HashOf(m_hasBody) ^ HashOf(m_color) ^ m_antialiasing.Hash();
}

BodySettings BodySettings::normalizedForKey() const noexcept
{
    // A visible body is returned unchanged, so the tolerance for colours stays a matter for
    // Equals.
    return m_hasBody ? *this : BodySettings{false, ZERO_COLOR, ZERO_LINE};
}

void BodySettings::Validate() noexcept
{
    m_antialiasing.m_width = AtLeastZero(m_antialiasing.m_width);
}

// ---- Stroke tiling

bool StrokeTilingSettings::Equals(const StrokeTilingSettings& o) const noexcept
{
    return m_hasTiling == o.m_hasTiling && ApproximatelyEqual(m_scale, o.m_scale) &&
           ApproximatelyEqual(m_offset, o.m_offset) && m_rotated == o.m_rotated;
}

uint32_t StrokeTilingSettings::Hash() const noexcept
{
    // Both flags hash to the same two constants, so without the turn by 5 two equal flags would
    // cancel out.
    return HashOf(m_hasTiling) ^ HashOf(m_scale) ^ std::rotl(HashOf(m_offset), 3) ^
           std::rotl(HashOf(m_rotated), 5);
}

// ---- Stroke

StrokeSettings StrokeSettings::WithoutStroke() noexcept
{
    StrokeSettings s;
    s.m_hasStroke = false;
    return s;
}

StrokeSettings StrokeSettings::Colored(const Color& color, float width, OutlinePosition position) noexcept
{
    StrokeSettings s;
    s.m_color = color;
    s.m_stroke = {width, position};
    return s;
}

StrokeSettings StrokeSettings::Custom(LineWidth strokeLine, const Color& color, LineWidth antialiasing,
                                      const StrokeTilingSettings& tiling) noexcept
{
    return {true, strokeLine, color, antialiasing, tiling};
}

bool StrokeSettings::Equals(const StrokeSettings& o) const noexcept
{
    return m_hasStroke == o.m_hasStroke && m_stroke == o.m_stroke && ApproximatelyEqual(m_color, o.m_color) &&
           m_antialiasing == o.m_antialiasing && m_tiling == o.m_tiling;
}

uint32_t StrokeSettings::Hash() const noexcept
{
    // The turn by 11 keeps a stroke line and an antialiasing line of the same width and position
    // from cancelling.
    return HashOf(m_hasStroke) ^ m_stroke.Hash() ^ HashOf(m_color) ^ std::rotl(m_antialiasing.Hash(), 11) ^
           m_tiling.Hash();
}

StrokeSettings StrokeSettings::normalizedForKey() const noexcept
{
    if (m_hasStroke)
        return *this;
    // The tiling is blanked as well, because Equals and Hash include it.
    return {false, ZERO_LINE, ZERO_COLOR, ZERO_LINE, StrokeTilingSettings{false, {0, 0}, {0, 0}, false}};
}

void StrokeSettings::Validate() noexcept
{
    m_stroke.m_width = AtLeastZero(m_stroke.m_width);
    m_antialiasing.m_width = AtLeastZero(m_antialiasing.m_width);
}

// ---- Shadow

ShadowSettings ShadowSettings::Custom(float width, float offset, float angle, const Color& color,
                                      LineWidth antialiasing) noexcept
{
    // Filled in declaration order; width, offset and angle are all floats, so reordering them in
    // the struct would mix them up here without a compile error.
    return {true, width, offset, angle, color, antialiasing};
}

bool ShadowSettings::Equals(const ShadowSettings& o) const noexcept
{
    // Width, offset and angle are compared exactly, so 360 degrees differs from 0; only the colour
    // has a tolerance.
    return m_hasShadow == o.m_hasShadow && m_width == o.m_width && m_offset == o.m_offset &&
           m_angle == o.m_angle && ApproximatelyEqual(m_color, o.m_color) &&
           m_antialiasing == o.m_antialiasing;
}

uint32_t ShadowSettings::Hash() const noexcept
{
    // Width and offset both default to 5; the turn by 9 stops their hashes from cancelling.
    return HashOf(m_hasShadow) ^ HashOf(m_width) ^ std::rotl(HashOf(m_offset), 9) ^
           std::rotl(HashOf(m_angle), 18) ^ HashOf(m_color) ^ m_antialiasing.Hash();
}

ShadowSettings ShadowSettings::normalizedForKey() const noexcept
{
    return m_hasShadow ? *this : ShadowSettings{false, 0.0f, 0.0f, 0.0f, ZERO_COLOR, ZERO_LINE};
}

void ShadowSettings::Validate() noexcept
{
    // Offset and angle are left as given, negative values included.
    m_width = AtLeastZero(m_width);
    m_antialiasing.m_width = AtLeastZero(m_antialiasing.m_width);
}

// ---- Vertices

uint32_t VerticesSettings::Hash() const noexcept
{
    // The constant in the integer overload already keeps equal bits in the two fields from
    // cancelling, so no turn is needed.
    return HashOf(m_unitsPerVertexInRounds) ^ HashOf(m_maxVerticesInRound);
}

void VerticesSettings::Validate() noexcept
{
    m_unitsPerVertexInRounds = AtLeastZero(m_unitsPerVertexInRounds);
    if (m_maxVerticesInRound < 1)
        m_maxVerticesInRound = 1;
}

} // namespace TarnModules::ProceduralPolygons
