#pragma once
// The lobby's tap handler, on an interface surface over the sea: a release over a docked ship
// (a ray from the main camera against the tappable layers) selects it. No movement threshold.

#include "Engine/Core/Component.h"
#include "Engine/Core/Layers.h"
#include "Engine/UI/PointerEvents.h"

#include <functional>
#include <vector>

namespace Game
{

class SelectableShipMarker;

class ShipSelector final : public Engine::Component,
                           public Engine::IPointerDownHandler,
                           public Engine::IPointerUpHandler
{
public:
    Engine::LayerMask m_selectableShipMask; // layers of the tappable ships

    // Callbacks that hear the tapped marker; the token removes one.
    int AddOnShipSelected(std::function<void(SelectableShipMarker&)> callback);
    void RemoveOnShipSelected(int token);

    void OnPointerDown(const Engine::PointerEventData&) override {}
    void OnPointerUp(const Engine::PointerEventData& eventData) override;

private:
    std::vector<std::pair<int, std::function<void(SelectableShipMarker&)>>> m_onShipSelected;
    int m_nextToken = 1;
};

} // namespace Game
