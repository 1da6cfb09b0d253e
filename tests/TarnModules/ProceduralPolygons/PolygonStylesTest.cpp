/*
 * Follows a style from its source to the polygon it dresses. Styles are built in code, loaded from
 * temporary JSON resources or taken from the shipped folder, then applied directly, through a
 * stylizer or through AddStyledPolygon. The outcome is read back from the polygon's settings and
 * corners, and from the log, where mismatched lists, absent parts and failed loads leave their
 * messages. Each test gets a new fixture with its own canvas and an emptied mesh cache.
 */
#include "TarnModules/ProceduralPolygons/PolygonStyles.h"

#include "Engine/Scenes/Resources.h"
#include "TarnModules/ProceduralPolygons/StyledPolygon.h"
#include "tests/Engine/UI/UiTestSupport.h"
#include "tests/TarnModules/TempResources.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using namespace TarnModules::ProceduralPolygons;

// The mesh cache is static and outlives a single test, so it is emptied before each one. The
// canvas is held by reference only.
class PolygonStylesTest : public Testing::UiTest
{
protected:
    PolygonStylesTest() { MeshGenerator::ClearCache(); }
    ProceduralPolygon& MakePolygon()
    {
        return MakeElement(m_canvas, {0, 0, 100, 40}, "Polygon").AddComponent<ProceduralPolygon>();
    }
    Engine::Canvas& m_canvas = MakeCanvas();
};

TEST_F(PolygonStylesTest, AStylizerAppliesItsStyleAndTellsSubscribersOnlyWhenThereIsOne)
{
    ProceduralPolygon& polygon = MakePolygon();
    auto& stylizer = polygon.GetGameObject().AddComponent<BodyStylizer>();
    // The stylizer needs its target before SetStyle, which applies the style to this polygon at
    // once.
    stylizer.m_proceduralPolygon = &polygon;
    int told = 0;
    stylizer.OnStyleChanged.push_back([&] { ++told; });

    // A null style leaves the polygon at its defaults and calls no subscriber, so the counter
    // stays at 0.
    stylizer.SetStyle(nullptr);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(polygon.GetBodySettings(), BodySettings::DefaultValues());

    auto red = std::make_shared<BodyStyle>();
    red->body = BodySettings::Custom({1, 0, 0, 1}, {-2, OutlinePosition::Inside});
    stylizer.SetStyle(red);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(stylizer.style(), red);
    EXPECT_EQ(polygon.GetBodySettings().color(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(polygon.GetBodySettings().antialiasingWidth(), 0.0f); // validated on the way in
    // The method announces the current style again although no new one was set, which takes the
    // counter from 1 to 2.
    stylizer.OnStyleChangedMethod();
    EXPECT_EQ(told, 2);
}

TEST_F(PolygonStylesTest, CornerStylesColourAndRoundEachCornerAndSurviveShortLists)
{
    ProceduralPolygon& polygon = MakePolygon();
    CornersStyle colours;
    // Surplus entries are dropped silently: the fifth colour has no corner to go to, and no
    // warning is logged.
    colours.cornersColors = {
        {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 0, 0, 1}}; // one extra
    colours.ApplyTo(polygon);
    ASSERT_EQ(polygon.corners().size(), 4u);
    EXPECT_EQ(polygon.corners()[2].color, (Color{0, 0, 1, 1}));
    EXPECT_EQ(m_log.Count(Engine::LogLevel::Warning), 0);

    RoundingStyle rounding;
    // Two entries meet four corners. Corners 0 and 1 take theirs, corners 2 and 3 keep what they
    // had, and a single warning states both counts.
    rounding.cornersRoundings = {{true, 0.5f}, {false, 7.0f}};
    rounding.ApplyTo(polygon);
    EXPECT_TRUE(polygon.corners()[0].isPercentValue);
    EXPECT_EQ(polygon.corners()[0].value, 0.5f);
    EXPECT_EQ(polygon.corners()[1].value, 7.0f);
    EXPECT_EQ(polygon.corners()[3].value, 0.0f); // no entry: kept
    EXPECT_EQ(m_log.Count(Engine::LogLevel::Warning), 1);
    EXPECT_TRUE(m_log.Contains("2 roundings for 4 corners"));
    EXPECT_TRUE(polygon.VerticesDirty());
}

TEST_F(PolygonStylesTest, APolygonStyleAppliesItsPartsAndSkipsMissingOnes)
{
    Testing::TempResources resources;
    // Eight hex digits carry alpha in the last pair: 80 is 128, so alpha becomes 128 / 255, about
    // 0.502.
    resources.Write("Look/Body", R"({"type": "BodyStyle", "body": {"color": "#FF000080"}})");
    resources.Write("Look/Stroke",
                    R"({"type": "StrokeStyle", "stroke": {"stroke": {"width": 5, "position": "Outside"},
        "tiling": {"hasTiling": true, "scale": [2, 1]}}})");
    // Colours may be number arrays or hex strings, even within one list. An array of three numbers
    // gets alpha 1, as the check on corner 0 shows.
    resources.Write(
        "Look/Corners",
        R"({"type": "CornersStyle", "cornersColors": [[0, 0, 1], "#00FF00", "#FFFFFF", "#FFFFFF"]})");
    // No shadowStyle is named here. The look still loads, with that part null and a message in the
    // log.
    resources.Write("Look/Panel", R"({"type": "ProceduralPolygonStyle", "bodyStyle": "Look/Body",
        "strokeStyle": "Look/Stroke", "cornersStyle": "Look/Corners"})");
    resources.Write("Look/Bad", R"({"type": "BodyStyle", "body": {"color": "red"}})");

    const auto style = LoadStyle<ProceduralPolygonStyle>("Look/Panel");
    ASSERT_TRUE(style);
    EXPECT_EQ(LoadStyle<ProceduralPolygonStyle>("Look/Panel"), style); // shared
    EXPECT_FALSE(style->shadowStyle);
    EXPECT_TRUE(m_log.Contains("names no \"shadowStyle\""));

    ProceduralPolygon& polygon = MakePolygon();
    // This shadow must come through ApplyTo untouched, because a look without a shadow part may
    // not reset the polygon's own.
    ShadowSettings ownShadow = ShadowSettings::Custom(3, 2, 45, Color::Black(), {});
    polygon.SetShadowSettings(ownShadow);
    style->ApplyTo(polygon);
    EXPECT_NEAR(polygon.GetBodySettings().color().a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(polygon.GetStrokeSettings().width(), 5.0f);
    EXPECT_EQ(polygon.GetStrokeSettings().position(), OutlinePosition::Outside);
    EXPECT_TRUE(polygon.GetStrokeSettings().tiling());
    EXPECT_EQ(polygon.GetStrokeSettings().tilingScale(), Vector2(2, 1));
    EXPECT_EQ(polygon.GetShadowSettings(), ownShadow);
    EXPECT_EQ(polygon.corners()[0].color, (Color{0, 0, 1, 1}));
    EXPECT_EQ(polygon.corners()[1].color, (Color{0, 1, 0, 1}));

    // Clears the message about the absent shadow part, so the checks below see only what the next
    // three loads log.
    m_log.Clear();
    EXPECT_FALSE(LoadStyle<BodyStyle>("Look/Bad"));
    EXPECT_FALSE(LoadStyle<BodyStyle>("Look/Missing"));
    // The resource itself is valid, but it holds a BodyStyle; asking for a StrokeStyle gives null
    // and logs the path.
    EXPECT_FALSE(LoadStyle<StrokeStyle>("Look/Body")); // of another type
    EXPECT_TRUE(m_log.Contains("Look/Bad"));
    EXPECT_TRUE(m_log.Contains("Look/Body"));
}

// Every style the game ships loads, and a polygon dressed with each draws.
TEST_F(PolygonStylesTest, ShippedStylesAllLoadAndDraw)
{
    Engine::ScriptableObjects::UnloadAll();
    const std::filesystem::path folder = Engine::Resources::Root() / "UI" / "Styles";
    int looks = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        const std::string path = "UI/Styles/" + entry.path().stem().string();
        SCOPED_TRACE(path);
        // The engine's general Load is used here instead of LoadStyle, so the style types are
        // registered by hand before it meets their type names.
        RegisterStyleTypes();
        const auto asset = Engine::ScriptableObjects::Load<Engine::ScriptableObject>(path);
        // Every file in the folder must be some kind of polygon style. The assertion ends the
        // whole test at the first one that is not, since the casts below depend on it.
        ASSERT_TRUE(std::dynamic_pointer_cast<AProceduralPolygonStyle>(asset));
        const auto look = std::dynamic_pointer_cast<ProceduralPolygonStyle>(asset);
        if (!look)
            continue; // a part of a look, or a rounding
        ++looks;
        // A look may omit parts, as the test above shows, but the shipped ones must bring all
        // four.
        EXPECT_TRUE(look->bodyStyle && look->strokeStyle && look->shadowStyle && look->cornersStyle);
        Engine::GameObject& element = MakeElement(m_canvas, {0, 0, 120, 48}, path);
        ProceduralPolygon& polygon = AddStyledPolygon(element, path, "UI/Styles/ButtonRounding");
        // A default polygon with four sharp corners has exactly 16 vertices, so a higher count
        // proves that the rounding style reached the mesh.
        EXPECT_GT(polygon.Mesh().VertexCount(), 16) << "rounded corners have arcs";
        EXPECT_TRUE(polygon.corners()[0].isPercentValue);
    }
    // Keeps the test from passing on a folder that holds parts but few or no complete looks.
    EXPECT_GE(looks, 4);
    // The streamed text is evaluated only when the check fails, that is, when there is at least
    // one line; otherwise front() would be called on an empty list.
    EXPECT_TRUE(m_log.Lines().empty()) << m_log.Lines().front().text;
}

} // namespace
