/*
 * Turns a pointer release over a selectable ship into a call to each registered callback, in the
 * order they were added.
 */
#include "Game/Ships/ShipSelector.h"

#include "Game/Match/Operations.h"
#include "Game/Match/SelectableShipMarker.h"

namespace Game
{

int ShipSelector::AddOnShipSelected(std::function<void(SelectableShipMarker&)> callback)
{
    m_onShipSelected.emplace_back(m_nextToken, std::move(callback));
    // Tokens count up from 1 and are not handed out again after a removal.
    return m_nextToken++;
}

void ShipSelector::RemoveOnShipSelected(int token)
{
    std::erase_if(m_onShipSelected, [token](const auto& entry) { return entry.first == token; });
}

void ShipSelector::OnPointerUp(const Engine::PointerEventData& eventData)
{
    SelectableShipMarker* marker = nullptr;
    if (!Operations::IsPointingAtSelectableComponent(eventData.position, m_selectableShipMask, marker) ||
        !marker)
        return;
    const Engine::Ref<SelectableShipMarker> tapped(marker);
    // Iterating over a copy lets a callback add or remove entries; one removed midway is still
    // called this time. The marker is tested again before each call, in case an earlier callback
    // destroyed it.
    const auto callbacks = m_onShipSelected;
    for (const auto& [token, callback] : callbacks)
        if (tapped && callback)
            callback(*tapped);
}

} // namespace Game
