#include "Game/Presentation/InterfaceLook.h"

#include "Engine/Core/GameObject.h"
#include "Engine/UI/RectTransform.h"
#include "TarnModules/ProceduralPolygons/StyledPolygon.h"
#include "TarnModules/SafeArea/SafeAreaContainer.h"

namespace Game::InterfaceLook
{
namespace
{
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

ProceduralPolygon& Button(Engine::GameObject& object)
{
    return Dress(object, BUTTON_STYLE, BUTTON_ROUNDING, true);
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

} // namespace Game::InterfaceLook
