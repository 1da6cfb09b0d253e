/*
 * Gives interface objects their shared look and fits a canvas to the safe area. The functions that
 * dress an object go through one helper, which adds a styled polygon and decides whether it takes
 * pointer hits; buttons and cards then get their own fill colour. The safe area functions add a
 * stretched container under the canvas root and can move existing content into it.
 */
#include "Game/Presentation/InterfaceLook.h"

#include "Engine/Core/GameObject.h"
#include "Engine/UI/RectTransform.h"
#include "TarnModules/ProceduralPolygons/PolygonStyles.h"
#include "TarnModules/ProceduralPolygons/StyledPolygon.h"
#include "TarnModules/SafeArea/SafeAreaContainer.h"

#include <vector>

namespace Game::InterfaceLook
{
namespace
{
// `hit` makes the polygon a target for pointer raycasts. Buttons and cards pass true; panels,
// badges and bar frames pass false, so they do not catch presses meant for something else.
ProceduralPolygon& Dress(Engine::GameObject& object, std::string_view style, std::string_view rounding,
                         bool hit)
{
    ProceduralPolygon& polygon = TarnModules::ProceduralPolygons::AddStyledPolygon(object, style, rounding);
    polygon.SetRaycastTarget(hit);
    return polygon;
}
} // namespace

ProceduralPolygon& Panel(Engine::GameObject& object)
{
    return Dress(object, PANEL_STYLE, PANEL_ROUNDING, false);
}

ProceduralPolygon& Button(Engine::GameObject& object, const Engine::Color& fill)
{
    ProceduralPolygon& polygon = Dress(object, BUTTON_STYLE, BUTTON_ROUNDING, true);
    polygon.SetColor(fill);
    return polygon;
}

// Changes only what the object already has: each part is looked up separately, a missing one is
// skipped and nothing is added. The fill colour is not set here, unlike in Button.
void RestyleAsButton(Engine::GameObject& object)
{
    namespace Polygons = TarnModules::ProceduralPolygons;
    if (auto* look = object.GetComponent<Polygons::ProceduralPolygonStylizer>())
        look->SetStyle(Polygons::LoadStyle<Polygons::ProceduralPolygonStyle>(BUTTON_STYLE));
    if (auto* rounding = object.GetComponent<Polygons::RoundingStylizer>())
        rounding->SetStyle(Polygons::LoadStyle<Polygons::RoundingStyle>(BUTTON_ROUNDING));
    if (auto* polygon = object.GetComponent<ProceduralPolygon>())
        polygon->SetRaycastTarget(true);
}

ProceduralPolygon& Card(Engine::GameObject& object, const Engine::Color& fill)
{
    ProceduralPolygon& polygon = Dress(object, CARD_STYLE, CARD_ROUNDING, true);
    polygon.SetColor(fill);
    return polygon;
}

ProceduralPolygon& Badge(Engine::GameObject& object)
{
    return Dress(object, BADGE_STYLE, BADGE_ROUNDING, false);
}

ProceduralPolygon& BarFrame(Engine::GameObject& object)
{
    return Dress(object, BAR_FRAME_STYLE, BAR_ROUNDING, false);
}

Engine::GameObject& AddSafeArea(Engine::GameObject& canvasRoot)
{
    Engine::GameObject& area = Engine::GameObject::Create("SafeArea", &canvasRoot.GetTransform());
    area.SetLayer(canvasRoot.Layer());
    area.AddComponent<Engine::RectTransform>().Stretch();
    area.AddComponent<TarnModules::SafeArea::SafeAreaContainer>();
    return area;
}

Engine::GameObject& MoveIntoSafeArea(Engine::GameObject& canvasRoot)
{
    // Collected first and moved later, because reparenting inside the loop would change the child
    // list while it is being walked.
    std::vector<Engine::Transform*> content;
    for (Engine::Transform* child : canvasRoot.GetTransform().Children())
    {
        const auto* rect = child->GetGameObject().GetComponent<Engine::RectTransform>();
        // A child stretched over the whole canvas with no offsets, such as a backdrop, stays
        // outside the safe area and keeps reaching the screen's edges. Any non-zero offset, or
        // having no RectTransform, makes a child count as content.
        const bool wholeCanvas = rect && rect->AnchorMin() == Engine::Vector2{0.0f} &&
                                 rect->AnchorMax() == Engine::Vector2{1.0f} &&
                                 rect->OffsetMin() == Engine::Vector2{0.0f} &&
                                 rect->OffsetMax() == Engine::Vector2{0.0f};
        if (!wholeCanvas)
            content.push_back(child);
    }
    // Made after the walk, so the new area is not itself among the children examined.
    Engine::GameObject& area = AddSafeArea(canvasRoot);
    // The area takes the place of the first child to be moved, which keeps it above the backdrops
    // that came before. This must happen before the moves, while that child's index still refers
    // to the canvas root. For example, backdrop, A, B becomes backdrop, area, with A and B inside
    // the area.
    if (!content.empty())
        area.GetTransform().SetSiblingIndex(content.front()->SiblingIndex());
    for (Engine::Transform* child : content)
        child->SetParent(&area.GetTransform(), false);
    return area;
}

} // namespace Game::InterfaceLook
