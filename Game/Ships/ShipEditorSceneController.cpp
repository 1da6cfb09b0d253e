/*
 * Runs the ship editor by changing one shared ShipDef and rebuilding the shown ship from it after
 * every change. OnAwake makes sure a definition exists, builds the ship, drops attachments it has
 * no slot for, and only then connects the drag-and-drop and lays out the buttons. Fitting and
 * removing both edit the definition first and then call RecreateShip, which also refreshes the
 * energy read-out. Leaving happens once, guarded by m_leaving.
 */
#include "Game/Ships/ShipEditorSceneController.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Platform/Input.h"
#include "Game/Match/MatchRules.h"
#include "Game/Match/Operations.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/Ship.h"
#include "Game/Ships/LobbySceneController.h"
#include "Game/Ships/SelectableAttachment.h"
#include "Game/Ships/ShipEditorDragAndDrop.h"
#include "Game/Ships/ShipEditorEnergyIndicator.h"
#include "Game/Ships/ShipsConfig.h"

#include <fmt/format.h>

#include <vector>

namespace Game
{
namespace
{
void DestroyChildren(Engine::Transform& parent)
{
    // The loop walks a ChildList of its own, since destroying children may alter the parent's
    // list.
    for (Engine::Transform* child : Engine::Transform::ChildList(parent.Children()))
    {
        // Out of the object tracker at once: the new ship is the only one it knows.
        child->GetGameObject().SetActive(false);
        Engine::Destroy(child->GetGameObject());
    }
}
} // namespace

void ShipEditorSceneController::OnAwake()
{
    // Later code dereferences shipDef without a test, so an empty definition stands in for a
    // missing one.
    if (!settings().shipDef)
    {
        Engine::Log::Warning("ShipEditorSceneController: no ship to edit; editing an empty one");
        settings().shipDef = std::make_shared<ShipDef>();
    }
    RecreateShip();
    // Needs the ship built just above, because the slot count is read from it.
    DropUnreachableAttachments();
    if (m_dragAndDrop)
    {
        // The definition is looked up at each call, so the drag-and-drop sees the same record that
        // the handlers below edit.
        m_dragAndDrop->shipDefProvider = [this] { return settings().shipDef; };
        m_dragAndDrop->onAddAttachment = [this](int32_t slot, int32_t attachment)
        { AddAttachment(slot, attachment); };
        m_dragAndDrop->onRemoveAttachment = [this](int32_t slot) { RemoveAttachment(slot); };
    }
    BuildButtonRow();
}

// A stored ship may name slots its hull does not have: nothing shows them, so they could be
// neither seen nor removed, yet they would count against the budget.
void ShipEditorSceneController::DropUnreachableAttachments()
{
    if (!m_ship)
        return;
    ShipDef& def = *settings().shipDef;
    const auto slotCount = static_cast<int32_t>(m_ship->AttachmentSlots().size());
    const size_t before = def.attachments.size();
    // With 4 slots, ids 0 to 3 stay, while -1 and 4 are erased.
    std::erase_if(def.attachments,
                  [&](const ShipAttachmentDef& a) { return a.slotId < 0 || a.slotId >= slotCount; });
    if (def.attachments.size() == before)
        return;
    Engine::Log::Warning(
        fmt::format("ShipEditorSceneController: {} attachment(s) on slots the hull lacks were removed",
                    before - def.attachments.size()));
    // The first build showed an energy cost that still included the erased attachments, so ship
    // and read-out are made again.
    RecreateShip();
}

void ShipEditorSceneController::RecreateShip()
{
    if (!m_shipParent || !m_shipsConfig)
        return;
    DestroyChildren(*m_shipParent);
    const ShipDef& def = *settings().shipDef;
    Ship* ship = Operations::InstantiateShip(def, *m_shipsConfig, m_shipParent.Get(), Engine::Vector3(0.0f),
                                             Engine::IdentityRotation, PlayerId::LocalPlayer, true);
    // Stored even when null, so that m_ship does not keep pointing at the ship just destroyed; its
    // users test it first.
    m_ship = ship;
    if (ship)
    {
        ship->GetTransform().SetLocalPosition(Engine::Vector3(0.0f));
        // Kinematic bodies are not moved by forces, which keeps the ship still while it is edited.
        SetBodiesKinematic(ship->GetGameObject(), true);
        for (const auto& slot : ship->AttachmentSlots())
            if (slot)
                slot->GetGameObject().SetActive(true);
        if (onShipShown)
            onShipShown(*ship);
    }
    // Runs even when no ship could be built, as the cost comes from the definition and not from
    // the object.
    if (m_energyIndicator)
        m_energyIndicator->Init(def, *m_shipsConfig);
}

void ShipEditorSceneController::BuildButtonRow()
{
    if (!m_selectableAttachmentContainer || !m_shipsConfig || !m_selectableAttachmentTemplate)
        return;
    DestroyChildren(*m_selectableAttachmentContainer);
    const auto count = static_cast<int32_t>(m_shipsConfig->attachments.size());
    for (int32_t i = 0; i < count; ++i)
    {
        Engine::GameObject& button =
            Engine::Instantiate(m_selectableAttachmentTemplate, m_selectableAttachmentContainer.Get());
        if (SelectableAttachment* selectable = button.GetComponent<SelectableAttachment>())
            selectable->Init(*m_shipsConfig, i);
        // Centres the row on the container: with an offset of 1, three buttons land at -1, 0 and
        // 1, and four at -1.5, -0.5, 0.5 and 1.5.
        const float x =
            m_selectableAttachmentOffset * (static_cast<float>(i) - static_cast<float>(count - 1) / 2.0f);
        button.GetTransform().SetLocalPosition({x, 0.0f, 0.0f});
    }
}

void ShipEditorSceneController::AddAttachment(int32_t slotId, int32_t attachmentId)
{
    // Neither budget nor slot is tested before the record is stored, so the caller must have
    // settled both. The attachment id comes first in the braces, the reverse of the parameter
    // order.
    settings().shipDef->attachments.push_back({attachmentId, slotId});
    RecreateShip();
    if (!m_onAttachmentAddedEffectTemplate || !m_ship)
        return;
    // Read only after the rebuild, since the earlier ship's slots are gone by now.
    const auto& slots = m_ship->AttachmentSlots();
    if (slotId < 0 || static_cast<size_t>(slotId) >= slots.size() || !slots[static_cast<size_t>(slotId)])
        return;
    const Engine::Transform& slot = *slots[static_cast<size_t>(slotId)];
    // Parented to the effects container rather than to the slot, which the next rebuild destroys.
    Engine::GameObject& effect = Engine::Instantiate(m_onAttachmentAddedEffectTemplate, slot.Position(),
                                                     slot.Rotation(), m_effectsContainer.Get());
    Engine::Destroy(effect, FITTING_EFFECT_SECONDS);
}

void ShipEditorSceneController::RemoveAttachment(int32_t slotId)
{
    // Erases every entry on the slot, so duplicates go together; a slot without entries leaves the
    // definition unchanged.
    std::erase_if(settings().shipDef->attachments,
                  [slotId](const ShipAttachmentDef& a) { return a.slotId == slotId; });
    RecreateShip();
}

void ShipEditorSceneController::OnBackButtonPressed()
{
    if (m_leaving)
        return;
    // Set before the callback and the scene switch, so a second press, or Escape during either,
    // returns at once.
    m_leaving = true;
    if (m_dragAndDrop)
        m_dragAndDrop->DestroyPreview();
    if (settings().onExitCallback)
        settings().onExitCallback();
    Scenes::SwitchTo<LobbySceneController, LobbySceneSettings>(std::make_shared<LobbySceneSettings>());
}

void ShipEditorSceneController::Update()
{
    // Only presses count, not releases; several in one frame still leave once, thanks to
    // m_leaving.
    for (const Engine::KeyEvent& key : Engine::Input::Instance().KeyEvents())
        if (key.down && key.key == ESCAPE_KEY)
            OnBackButtonPressed();
}

} // namespace Game
