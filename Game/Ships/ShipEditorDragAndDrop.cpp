/*
 * Runs the drag of one attachment, picked from the ship or from a catalogue tile, to a slot of the
 * ship. Pointer down decides whether a drag starts and creates a preview; pointer moves and
 * LateUpdate place it on the nearest free slot; pointer up reports a valid placement and destroys
 * the preview. Changes to the ship go out through onRemoveAttachment and onAddAttachment. The
 * pointer handlers store the pointer position before repositioning, because GetPlanePoint reads it
 * from there.
 */
#include "Game/Ships/ShipEditorDragAndDrop.h"

#include "Engine/Core/World.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Camera.h"
#include "Engine/Scenes/Templates.h"
#include "Game/Match/MatchRules.h"
#include "Game/Match/Operations.h"
#include "Game/Match/Passive.h"
#include "Game/Match/Ship.h"
#include "Game/Match/ShipAttachment.h"
#include "Game/Ships/SelectableAttachment.h"
#include "Game/Ships/ShipDef.h"
#include "Game/Ships/ShipsConfig.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/ObjectTracker.h"
#include "GameModules/Frame/Services.h"

#include <limits>

namespace Game
{

Engine::Camera* ShipEditorDragAndDrop::mainCamera() const
{
    return Operations::PointingCamera();
}

// Projects the stored pointer position onto the horizontal plane through the first slot, so that
// distances to slots are measured at slot height. Without a ship, a camera or a hit on the plane
// it answers the world origin.
Engine::Vector3 ShipEditorDragAndDrop::GetPlanePoint() const
{
    const Ship* ship = ObjectTracker::GetAny<Ship>();
    const Engine::Camera* camera = mainCamera();
    if (!ship || !camera)
        return Engine::Vector3(0.0f);
    Engine::Vector3 planePoint(0.0f);
    const auto& slots = ship->AttachmentSlots();
    if (!slots.empty() && slots.front())
        planePoint = slots.front()->Position();
    const Engine::Ray ray = camera->ScreenPointToRay(m_pointerPosition);
    // The plane y = planePoint.y, normal up.
    if (std::abs(ray.direction.y) < 1e-6f)
        return Engine::Vector3(0.0f);
    // With the plane at y 1, the ray's origin at y 11 and its direction's y at -0.5, the distance
    // is (1 - 11) / -0.5 = 20. A negative result means the plane lies behind the ray.
    const float distance = (planePoint.y - ray.origin.y) / ray.direction.y;
    if (distance < 0.0f)
        return Engine::Vector3(0.0f);
    return ray.origin + ray.direction * distance;
}

// Fitted attachments are tried before the catalogue tiles. Taking one off the ship needs no energy
// check; a tile's attachment must fit into the hull's energy limit. The id is meant for use only
// when the answer is true.
bool ShipEditorDragAndDrop::ShouldStartDragging(const Engine::PointerEventData& eventData,
                                                int32_t& attachmentId)
{
    m_pointerPosition = eventData.position;
    const Engine::Vector3 point = GetPlanePoint();
    const float capture = m_shipsConfig ? m_shipsConfig->shipSlotCaptureOffset : 0.5f;
    for (ShipAttachment* fitted : ObjectTracker::Get<ShipAttachment>())
    {
        // The preview is a ShipAttachment too and must not be picked up as a fitted one.
        if (fitted == m_attachmentPreview.Get())
            continue;
        if (glm::distance(fitted->GetTransform().Position(), point) > capture)
            continue;
        attachmentId = fitted->attachmentId;
        // Both ids are read before the callback runs, and the loop is left right after it, so
        // nothing here depends on what the callback does to the fitted object.
        const int32_t slot = fitted->shipSlotId;
        if (onRemoveAttachment)
            onRemoveAttachment(slot);
        return true;
    }
    SelectableAttachment* button = nullptr;
    if (Operations::IsPointingAtSelectableComponent(eventData.position, m_selectableAttachmentMask, button) &&
        button)
    {
        attachmentId = button->attachmentId();
        const std::shared_ptr<ShipDef> shipDef = shipDefProvider ? shipDefProvider() : nullptr;
        // With no ship definition or no catalogue there is no limit to check against, so the drag
        // starts.
        if (!shipDefProvider || !shipDef || !m_shipsConfig)
            return true;
        const ShipsConfig& config = *m_shipsConfig;
        const bool knownHull =
            shipDef->hullId >= 0 && static_cast<size_t>(shipDef->hullId) < config.hulls.size();
        const bool knownAttachment =
            attachmentId >= 0 && static_cast<size_t>(attachmentId) < config.attachments.size();
        // The limit itself is allowed: with a maximum of 10 and a ship costing 7, an attachment of
        // 3 starts the drag and one of 4 posts OnNotEnoughEnergy. The id checks come first because
        // they guard the list accesses after them; an unknown id ends in the same refusal.
        if (knownHull && knownAttachment &&
            shipDef->GetEnergyCost(config) +
                    config.attachments[static_cast<size_t>(attachmentId)].energyCost <=
                config.hulls[static_cast<size_t>(shipDef->hullId)].maxEnergy)
            return true;
        if (IEventBus* bus = Services::Get<IEventBus>())
            bus->Post(OnNotEnoughEnergy{});
        return false;
    }
    attachmentId = 0;
    return false;
}

void ShipEditorDragAndDrop::CreatePreview(int32_t attachmentId)
{
    // Removes the preview of an earlier drag, so there is at most one.
    DestroyPreview();
    m_previewPositionIsValid = false;
    // Kept even if no preview can be made below; TryToAddAttachment also asks for a preview, so
    // the id alone adds nothing.
    m_attachmentId = attachmentId;
    if (!m_shipsConfig || attachmentId < 0 ||
        static_cast<size_t>(attachmentId) >= m_shipsConfig->attachments.size())
        return;
    const Engine::Template attachmentTemplate =
        m_shipsConfig->attachments[static_cast<size_t>(attachmentId)].LoadTemplate();
    if (!attachmentTemplate)
        return;
    Engine::GameObject& object = Engine::Instantiate(attachmentTemplate, m_attachmentPreviewContainer.Get());
    if (!object.GetComponent<Passive>())
        object.AddComponent<Passive>(true);
    SetPassiveObject(object, true);
    // The preview hangs on the pointer: nothing may pull it down or push it.
    SetBodiesKinematic(object, true);
    ShipAttachment* attachment = object.GetComponent<ShipAttachment>();
    // An object without a ShipAttachment can't carry a slot, so it is removed at once instead of
    // staying in the container.
    if (!attachment)
    {
        Engine::DestroyImmediate(object);
        return;
    }
    // No slot yet; RepositionPreview fills this in.
    attachment->shipSlotId = -1;
    attachment->attachmentId = attachmentId;
    m_attachmentPreview = attachment;
}

// Picks the free slot nearest to the pointer's plane point, within the capture distance. With a
// capture of 0.5, free slots at 0.4 and 0.3 give the second one. If the nearest is at 0.6, the
// preview stays at the pointer's point with slot -1 and is not valid.
void ShipEditorDragAndDrop::FindPreviewPosition(Engine::Vector3& position, Engine::Quaternion& rotation,
                                                int32_t& slotId, bool& valid) const
{
    position = Engine::Vector3(0.0f);
    rotation = Engine::IdentityRotation;
    slotId = -1;
    valid = false;
    const Ship* ship = ObjectTracker::GetAny<Ship>();
    if (!m_attachmentPreview || !ship)
        return;
    const Engine::Vector3 point = GetPlanePoint();
    position = point;
    const float minOffset = m_shipsConfig ? m_shipsConfig->attachmentMinOffset : 0.1f;
    const float capture = m_shipsConfig ? m_shipsConfig->shipSlotCaptureOffset : 0.5f;
    const auto& slots = ship->AttachmentSlots();
    float best = std::numeric_limits<float>::max();
    int32_t bestSlot = -1;
    for (size_t i = 0; i < slots.size(); ++i)
    {
        if (!slots[i])
            continue;
        const Engine::Vector3 slotPosition = slots[i]->Position();
        // Whether a slot is taken is judged by position: any other tracked attachment within
        // minOffset of it blocks it. The preview is left out, or it would block the slot it is
        // snapped to.
        bool free = true;
        for (ShipAttachment* fitted : ObjectTracker::Get<ShipAttachment>())
            if (fitted != m_attachmentPreview.Get() &&
                glm::distance(fitted->GetTransform().Position(), slotPosition) <= minOffset)
                free = false;
        if (!free)
            continue;
        const float distance = glm::distance(slotPosition, point);
        // Equality included: of two slots at the same distance the later one wins.
        if (distance <= best && distance <= capture)
        {
            best = distance;
            bestSlot = static_cast<int32_t>(i);
        }
    }
    if (bestSlot < 0)
        return;
    position = slots[static_cast<size_t>(bestSlot)]->Position();
    rotation = slots[static_cast<size_t>(bestSlot)]->Rotation();
    slotId = bestSlot;
    valid = true;
}

void ShipEditorDragAndDrop::RepositionPreview()
{
    if (!m_attachmentPreview)
        return;
    Engine::Vector3 position;
    Engine::Quaternion rotation;
    int32_t slotId = -1;
    bool valid = false;
    FindPreviewPosition(position, rotation, slotId, valid);
    // The preview itself carries the slot; TryToAddAttachment reads it from there on release.
    m_attachmentPreview->shipSlotId = slotId;
    m_attachmentPreview->GetTransform().SetPositionAndRotation(position, rotation);
    m_previewPositionIsValid = valid;
    SetMarkers(valid, position);
}

// Shows one of the two effects and hides the other, both moved to the preview's position.
void ShipEditorDragAndDrop::SetMarkers(bool valid, const Engine::Vector3& position)
{
    if (m_validPlacementEffect)
    {
        m_validPlacementEffect->SetActive(valid);
        m_validPlacementEffect->GetTransform().SetPosition(position);
    }
    if (m_invalidPlacementEffect)
    {
        m_invalidPlacementEffect->SetActive(!valid);
        m_invalidPlacementEffect->GetTransform().SetPosition(position);
    }
}

void ShipEditorDragAndDrop::TryToAddAttachment()
{
    // The flag holds the result of the last RepositionPreview, so that call must come before this
    // one.
    if (m_previewPositionIsValid && m_attachmentPreview && ObjectTracker::GetAny<Ship>() && onAddAttachment)
        onAddAttachment(m_attachmentPreview->shipSlotId, m_attachmentId);
}

// Hides both markers even when there is no preview, and leaves the state as it was before a drag.
void ShipEditorDragAndDrop::DestroyPreview()
{
    if (m_validPlacementEffect)
        m_validPlacementEffect->SetActive(false);
    if (m_invalidPlacementEffect)
        m_invalidPlacementEffect->SetActive(false);
    if (m_attachmentPreview)
    {
        Engine::GameObject& object = m_attachmentPreview->GetGameObject();
        // Out of the tracker now: the slots it stood near are free again this frame.
        object.SetActive(false);
        Engine::Destroy(object);
    }
    // Cleared here so that a later RepositionPreview returns early instead of moving an object
    // that is due to be destroyed.
    m_attachmentPreview = nullptr;
    m_previewPositionIsValid = false;
}

void ShipEditorDragAndDrop::OnPointerDown(const Engine::PointerEventData& eventData)
{
    int32_t attachmentId = 0;
    if (!ShouldStartDragging(eventData, attachmentId))
        return;
    CreatePreview(attachmentId);
    RepositionPreview();
}

// The order matters: the preview is placed at the release point, then its slot is read for the
// add, and only then is it destroyed.
void ShipEditorDragAndDrop::OnPointerUp(const Engine::PointerEventData& eventData)
{
    m_pointerPosition = eventData.position;
    RepositionPreview();
    TryToAddAttachment();
    DestroyPreview();
}

void ShipEditorDragAndDrop::OnBeginDrag(const Engine::PointerEventData& eventData)
{
    m_pointerPosition = eventData.position;
    RepositionPreview();
}

void ShipEditorDragAndDrop::OnDrag(const Engine::PointerEventData& eventData)
{
    m_pointerPosition = eventData.position;
    RepositionPreview();
}

// Only moves the preview; the attachment is added in OnPointerUp. If the preview is already gone,
// this does nothing more than store the position.
void ShipEditorDragAndDrop::OnEndDrag(const Engine::PointerEventData& eventData)
{
    m_pointerPosition = eventData.position;
    RepositionPreview();
}

// Ends the drag without calling onAddAttachment.
void ShipEditorDragAndDrop::OnPointerCancel(const Engine::PointerEventData&)
{
    DestroyPreview();
}

void ShipEditorDragAndDrop::LateUpdate()
{
    // Runs without a pointer event too, so the preview keeps up with slots that move while the
    // pointer rests.
    RepositionPreview();
    m_showFinger = static_cast<bool>(m_attachmentPreview);
}

void ShipEditorDragAndDrop::OnDestroy()
{
    // Drops the reference only; the preview object is not destroyed here.
    m_attachmentPreview = nullptr;
}

} // namespace Game
