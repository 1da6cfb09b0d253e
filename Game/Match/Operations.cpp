/*
 * Builds ships from definitions and answers ray queries, all through static functions. The three
 * builders are layered: the selectable ship is a display ship with a marker, and the display ship
 * is a plain ship made passive and kinematic. A null from the innermost builder is passed up
 * unchanged, so callers have to test for it. Pointing and line of sight share one static hit
 * buffer, which each cast writes again.
 */
#include "Game/Match/Operations.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Engine/Physics/FixedJoint.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/Camera.h"
#include "Engine/Scenes/Templates.h"
#include "Game/Match/ChangedColors.h"
#include "Game/Match/MatchRules.h"
#include "Game/Match/SelectableShipMarker.h"
#include "Game/Match/Ship.h"
#include "Game/Match/ShipAttachment.h"
#include "Game/Ships/ShipDef.h"
#include "Game/Ships/ShipsConfig.h"

#include <fmt/format.h>

namespace Game
{

// Hits are good only until the next cast from this class, sight checks included, so read them
// before asking again and don't run two queries at once.
std::array<Engine::RaycastHit, Operations::HITS_BUFFER_SIZE> Operations::m_hitsBuffer{};

namespace
{

// `def` is one of ShipDef::ForEachFitted's entries: its ids are in range.
void FitAttachment(Ship& ship, const ShipAttachmentDef& def, const ShipsConfig& config, int32_t playerId,
                   bool passive)
{
    const auto& slots = ship.AttachmentSlots();
    if (!slots[static_cast<size_t>(def.slotId)])
        return; // the slot's object is gone
    const Engine::Transform& slot = *slots[static_cast<size_t>(def.slotId)];
    // A hull without its own container takes the attachments directly under the ship's transform.
    Engine::Transform* container =
        ship.AttachmentsContainer() ? ship.AttachmentsContainer() : &ship.GetTransform();
    Engine::GameObject& object =
        Engine::Instantiate(config.attachments[static_cast<size_t>(def.attachmentId)].LoadTemplate(),
                            slot.Position(), slot.Rotation(), container);
    if (ShipAttachment* attachment = object.GetComponent<ShipAttachment>())
    {
        // Saw::Start copies the owner from here, so these fields must be filled in before the new
        // object's Start runs.
        attachment->owner = &ship;
        attachment->shipSlotId = def.slotId;
        attachment->attachmentId = def.attachmentId;
    }
    // The world pose is set to the slot's before the joint further down ties the object to the
    // hull.
    object.GetTransform().SetPositionAndRotation(slot.Position(), slot.Rotation());
    SetPassiveObject(object, passive);
    SetSide(object, playerId);
    // An attachment with its own body is joined to the hull's body; one without a body gets no
    // joint and is carried along as a child of the container.
    if (object.GetComponent<Engine::Rigidbody>())
        object.AddComponent<Engine::FixedJoint>().SetConnectedBody(ship.SelfBody());
}

void SetSlotsShown(Ship& ship, bool shown)
{
    for (const auto& slot : ship.AttachmentSlots())
        if (slot)
            slot->GetGameObject().SetActive(shown);
}

} // namespace

Ship* Operations::InstantiateShip(const ShipDef& shipDef, const ShipsConfig& config,
                                  Engine::Transform* parent, const Engine::Vector3& position,
                                  const Engine::Quaternion& rotation, int32_t playerId, bool passive)
{
    // With 4 hulls in the catalogue, ids 0 to 3 pass, while -1 and 4 are refused before the list
    // is indexed.
    if (shipDef.hullId < 0 || static_cast<size_t>(shipDef.hullId) >= config.hulls.size())
    {
        Engine::Log::Error(
            fmt::format("Operations: hull id {} is not in the catalogue; no ship built", shipDef.hullId));
        return nullptr;
    }
    const Engine::Template hull = config.hulls[static_cast<size_t>(shipDef.hullId)].LoadTemplate();
    if (!hull)
    {
        Engine::Log::Error("Operations: hull template \"" + config.hulls[shipDef.hullId].templatePath +
                           "\" is not registered");
        return nullptr;
    }
    Engine::GameObject& root = Engine::Instantiate(hull, position, rotation, parent);
    Ship* ship = root.GetComponent<Ship>();
    if (!ship)
    {
        Engine::Log::Error("Operations: hull template \"" + hull.Path() + "\" has no Ship");
        // The hull is already in the scene at this point, so it is removed at once and a failed
        // build leaves no object behind.
        Engine::DestroyImmediate(root);
        return nullptr;
    }
    SetPassiveObject(root, passive);
    SetSide(root, playerId);
    // At most one attachment per slot of the hull, and only those: a damaged file may list
    // any number, and the ship's price counts the same ones.
    const int32_t leftOff = shipDef.ForEachFitted(
        config, static_cast<int32_t>(ship->AttachmentSlots().size()),
        [&](const ShipAttachmentDef& def) { FitAttachment(*ship, def, config, playerId, passive); });
    // Left-off attachments don't fail the build: the ship is still returned with those that
    // fitted.
    if (leftOff > 0)
        Engine::Log::Warning(
            fmt::format("Operations: {} of the ship's {} attachments name no free slot of the "
                        "hull or no catalogue attachment; left off",
                        leftOff, shipDef.attachments.size()));
    // A caller that wants the markers visible has to turn them on after this call, as
    // InstantiateNonSelectableShip does.
    SetSlotsShown(*ship, false);
    if (ChangedColors* colors = ship->ShipColors())
        colors->ShowPlayerColor();
    return ship;
}

Ship* Operations::InstantiateNonSelectableShip(const ShipDef& shipDef, const ShipsConfig& config,
                                               Engine::Transform* parent, const Engine::Vector3& position,
                                               const Engine::Quaternion& rotation, int32_t playerId,
                                               bool showSlots)
{
    Ship* ship = InstantiateShip(shipDef, config, parent, position, rotation, playerId, true);
    if (!ship)
        return nullptr;
    SetPassiveObject(ship->GetGameObject(), true);
    // MoveForward applies no force to a kinematic body, so the ship on display doesn't sail off.
    SetBodiesKinematic(ship->GetGameObject(), true);
    if (showSlots)
        SetSlotsShown(*ship, true);
    return ship;
}

SelectableShipMarker* Operations::InstantiateSelectableShip(const ShipDef& shipDef, const ShipsConfig& config,
                                                            Engine::Transform* parent,
                                                            const Engine::Vector3& position,
                                                            const Engine::Quaternion& rotation,
                                                            int32_t playerId, bool showSlots)
{
    Ship* ship =
        InstantiateNonSelectableShip(shipDef, config, parent, position, rotation, playerId, showSlots);
    if (!ship)
        return nullptr;
    // A marker that the hull template already carries is reused, so the ship doesn't end up with
    // two.
    SelectableShipMarker* marker = ship->GetComponent<SelectableShipMarker>();
    if (!marker)
        marker = &ship->GetGameObject().AddComponent<SelectableShipMarker>();
    marker->ship = ship;
    // The marker's LateUpdate works out the ship's energy cost from this definition.
    marker->shipDef = shipDef;
    // The callback holds a Ref, not the raw pointer, because it may be called after the colours
    // component is gone; it then does nothing. A ship without colours leaves the callback unset,
    // which LateUpdate checks for.
    if (ChangedColors* colors = ship->ShipColors())
        marker->onAffordabilityShown = [ref = Engine::Ref<ChangedColors>(colors)](bool affordable)
        {
            if (!ref)
                return;
            if (affordable)
                ref->ShowPlayerColor();
            else
                ref->ShowNeutralColor();
        };
    return marker;
}

Engine::Camera* Operations::PointingCamera()
{
    return Engine::Camera::Main();
}

int Operations::CastPointingRay(const Engine::Vector2& screenPoint, Engine::LayerMask mask)
{
    // Without a camera the answer is 0 hits, so the pointing queries report false and a null
    // marker.
    const Engine::Camera* camera = PointingCamera();
    if (!camera)
        return 0;
    // The ray has no length limit, but the buffer takes at most HITS_BUFFER_SIZE hits; colliders
    // beyond that number are not examined.
    return Engine::Physics::RaycastNonAlloc(camera->ScreenPointToRay(screenPoint), m_hitsBuffer,
                                            Engine::Physics::Infinity, mask);
}

bool Operations::IsPointingAtSelectableShip(const Engine::Vector2& screenPoint, Engine::LayerMask shipMask,
                                            SelectableShipMarker*& marker)
{
    return IsPointingAtSelectableComponent<SelectableShipMarker>(screenPoint, shipMask, marker);
}

bool Operations::CanSeeEachOther(const Engine::Transform& tr1, const Engine::Transform& tr2,
                                 float maxDistance, Engine::LayerMask obstaclesMask)
{
    return CanSeeEachOther(tr1.Position(), tr2.Position(), maxDistance, obstaclesMask);
}

bool Operations::CanSeeEachOther(const Engine::Vector3& p1, const Engine::Vector3& p2, float maxDistance,
                                 Engine::LayerMask obstaclesMask)
{
    const float distance = glm::distance(p1, p2);
    // The limit is inclusive: with a maximum of 10, points exactly 10 apart go on to the ray test.
    if (distance > maxDistance)
        return false;
    // Points that all but coincide see each other without a cast, which also keeps the division
    // below away from zero.
    if (distance < 1e-6f)
        return true;
    const Engine::Ray ray{p1, (p2 - p1) / distance};
    // The ray runs 0.1 past p2, so points 8 apart are tested over 8.1 and an obstacle surface just
    // behind p2 also blocks the view. One hit is enough to answer false.
    return Engine::Physics::RaycastNonAlloc(ray, m_hitsBuffer, distance + 0.1f, obstaclesMask) == 0;
}

} // namespace Game
