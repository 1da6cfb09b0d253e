/*
 * Checks the helpers that dress interface elements as rounded polygons and those that fit a screen
 * into the safe area. The look tests dress plain elements, then read corners, colours, pointer
 * handling and the generated mesh. The safe area tests check which children move under the new
 * container, in what order, and the rectangle it takes from the screen's margins.
 */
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
        // Loaded assets and generated meshes are shared between tests, so both are dropped to make
        // each test build its own.
        Engine::ScriptableObjects::UnloadAll();
        TarnModules::ProceduralPolygons::MeshGenerator::ClearCache();
    }
    // The margins belong to the screen and not to this world, so they would shift the layouts of
    // later tests if they were left set.
    ~InterfaceLookTest() override { Engine::Screen::ClearSafeArea(); }
    // Made by the member's initializer, so the canvas exists before the constructor's body runs.
    Engine::Canvas& m_canvas = MakeCanvas();
};

TEST_F(InterfaceLookTest, EachPieceIsARoundedPolygonAndOnlyButtonsAndCardsCatchThePointer)
{
    const struct
    {
        const char* name;
        // Gives the pieces one shape to call. Card also needs a colour, which its lambda supplies.
        std::function<ProceduralPolygon&(Engine::GameObject&)> dress;
        bool hit;
    } pieces[] = {
        {"panel", Look::Panel, false},
        {"button", [](Engine::GameObject& o) -> ProceduralPolygon& { return Look::Button(o); }, true},
        {"card",
         [](Engine::GameObject& o) -> ProceduralPolygon& {
             return Look::Card(o, {0.2f, 0.3f, 0.5f, 1});
         },
         true},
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
    // Dressing the pieces must not log anything, not even a warning.
    EXPECT_EQ(m_log.Lines().size(), 0u);
}

TEST_F(InterfaceLookTest, ButtonsTakeTheirShadingFromTheCornerColoursAndTheirFillFromTheGraphic)
{
    Engine::GameObject& object = MakeElement(m_canvas, {0, 0, 200, 60}, "Button");
    ProceduralPolygon& button = Look::Button(object);
    // Corners clockwise from the lower left: darker at the bottom, lighter at the top.
    const Engine::Color bottom = button.corners()[0].color;
    const Engine::Color top = button.corners()[1].color;
    EXPECT_GT(top.g, bottom.g);
    // A white body leaves the graphic's colour as it is, so changing that one colour recolours the
    // button while the corners keep their shading.
    EXPECT_EQ(button.GetBodySettings().color(), Engine::Color::White());
    EXPECT_EQ(button.GetColor(), Look::BUTTON_GOLD);
    // The body's top vertices are the fill itself; the stroke keeps its own colour.
    const Engine::Color32 fill = Engine::Color32::From(Look::BUTTON_GOLD);
    // One matching vertex is enough: the darker lower corners and the stroke have other colours.
    bool sawFill = false;
    for (const Engine::UIVertex& v : button.Mesh().Vertices())
        sawFill |= v.color == fill;
    EXPECT_TRUE(sawFill);

    // A card restyled as a button takes the button's pill rounding and catches the pointer.
    Engine::GameObject& card = MakeElement(m_canvas, {0, 100, 200, 60}, "Card");
    // Pointer handling is turned off first, so the check below shows that restyling turns it on.
    Look::Card(card, Engine::Color::White()).SetRaycastTarget(false);
    Look::RestyleAsButton(card);
    const ProceduralPolygon& restyled = *card.GetComponent<ProceduralPolygon>();
    EXPECT_TRUE(restyled.RaycastTarget());
    EXPECT_TRUE(restyled.corners()[0].isPercentValue);
    // With isPercentValue set, 1.0 is a share and not a length: the full rounding that gives the
    // pill shape.
    EXPECT_EQ(restyled.corners()[0].value, 1.0f);
}

TEST_F(InterfaceLookTest, ABuiltScreensContentMovesIntoTheSafeAreaAndFullScreenPiecesStay)
{
    Engine::GameObject& root = m_canvas.GetGameObject();
    // The shade is stretched over its parent, which marks it as a full-screen piece; the title and
    // button have fixed sizes.
    Engine::GameObject& shade = Engine::GameObject::Create("Shade", &root.GetTransform());
    shade.AddComponent<Engine::RectTransform>().Stretch();
    Engine::GameObject& title = MakeElement(root, {0, 500, 300, 60}, "Title");
    Engine::GameObject& button = MakeElement(root, {0, 0, 200, 60}, "Button");
    Engine::GameObject& area = Look::MoveIntoSafeArea(root);
    EXPECT_EQ(shade.GetTransform().Parent(), &root.GetTransform());
    EXPECT_EQ(title.GetTransform().Parent(), &area.GetTransform());
    EXPECT_EQ(button.GetTransform().Parent(), &area.GetTransform());
    // The root's children go from shade, title, button to shade, area. The title and button keep
    // their order inside the area, so what covers what does not change.
    EXPECT_EQ(area.GetTransform().SiblingIndex(), 1); // where the title was: drawn after the shade
    EXPECT_EQ(title.GetTransform().SiblingIndex(), 0);
}

TEST_F(InterfaceLookTest, TheSafeAreaIsAStretchedChildWithAContainer)
{
    Engine::Screen::SetSafeAreaMargins({40, 0, 0, 30});
    Engine::GameObject& area = Look::AddSafeArea(m_canvas.GetGameObject());
    EXPECT_EQ(&area.GetTransform().Parent()->GetGameObject(), &m_canvas.GetGameObject());
    ASSERT_NE(area.GetComponent<TarnModules::SafeArea::SafeAreaContainer>(), nullptr);
    // The rectangle is read after a frame, in which the container can apply the margins.
    RunFrames(1);
    // On the 800 x 600 canvas the margins take 40 from the left and 30 from the bottom, leaving
    // 760 x 570 that starts at (40, 30).
    EXPECT_EQ(area.GetComponent<Engine::RectTransform>()->CanvasRect(), (Engine::Rect{40, 30, 760, 570}));
}

} // namespace
