#include "Game/Presentation/InterfaceLook.h"

#include "Engine/Scenes/ScriptableObject.h"
#include "TarnModules/ProceduralPolygons/MeshGenerator.h"
#include "TarnModules/SafeArea/SafeAreaContainer.h"
#include "tests/Engine/UI/UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
namespace Look = Game::InterfaceLook;
using TarnModules::ProceduralPolygons::ProceduralPolygon;

class InterfaceLookTest : public Testing::UiTest
{
protected:
    InterfaceLookTest()
    {
        Engine::ScriptableObjects::UnloadAll();
        TarnModules::ProceduralPolygons::MeshGenerator::ClearCache();
    }
    ~InterfaceLookTest() override { Engine::Screen::ClearSafeArea(); }
    Engine::Canvas& m_canvas = MakeCanvas();
};

TEST_F(InterfaceLookTest, EachPieceIsARoundedPolygonAndOnlyButtonsCatchThePointer)
{
    const struct
    {
        const char* name;
        std::function<ProceduralPolygon&(Engine::GameObject&)> dress;
        bool hit;
    } pieces[] = {
        {"panel", Look::Panel, false},
        {"button", Look::Button, true},
        {"badge", Look::Badge, false},
        {"bar frame", Look::BarFrame, false},
    };
    for (const auto& piece : pieces)
    {
        SCOPED_TRACE(piece.name);
        Engine::GameObject& element = MakeElement(m_canvas, {10, 10, 160, 60}, piece.name);
        ProceduralPolygon& polygon = piece.dress(element);
        EXPECT_EQ(polygon.RaycastTarget(), piece.hit);
        EXPECT_TRUE(polygon.GetStrokeSettings().hasStroke());
        EXPECT_GT(polygon.corners()[0].value, 0.0f); // rounded
        // Sharp corners give 4 vertices a ring; arcs give many more.
        EXPECT_GT(polygon.Mesh().VertexCount(), 8 * 4);
    }
    EXPECT_EQ(m_log.Lines().size(), 0u);
}

TEST_F(InterfaceLookTest, ButtonsTakeTheirGradientFromTheCornerColoursAsset)
{
    ProceduralPolygon& button = Look::Button(MakeElement(m_canvas, {0, 0, 200, 60}, "Button"));
    // Corners clockwise from the lower left: darker at the bottom, lighter at the top.
    const Engine::Color bottom = button.corners()[0].color;
    const Engine::Color top = button.corners()[1].color;
    EXPECT_GT(top.g, bottom.g);
    EXPECT_EQ(button.GetBodySettings().color(), Engine::Color::White());
}

TEST_F(InterfaceLookTest, TheSafeAreaIsAStretchedChildWithAContainer)
{
    Engine::Screen::SetSafeAreaMargins({40, 0, 0, 30});
    Engine::GameObject& area = Look::AddSafeArea(m_canvas.GetGameObject());
    EXPECT_EQ(&area.GetTransform().Parent()->GetGameObject(), &m_canvas.GetGameObject());
    ASSERT_NE(area.GetComponent<TarnModules::SafeArea::SafeAreaContainer>(), nullptr);
    RunFrames(1);
    EXPECT_EQ(area.GetComponent<Engine::RectTransform>()->CanvasRect(), (Engine::Rect{40, 30, 760, 570}));
}

} // namespace
