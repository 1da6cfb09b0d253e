/*
 * Turns a table of hull figures and a handful of builder functions into the ships and attachments
 * that the template registry can create by path. Register ties each path to a builder, which later
 * receives a root object and fills it. Hulls share BuildHull, which creates the components first
 * and then hands their pointers to the parts that work on them. Attachments share a common root
 * setup and add their own parts. In both cases the root's layer is set before any child is
 * created, and the visuals are applied last.
 */
#include "Game/Content/ShipTemplates.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scenes/Templates.h"
#include "Game/Match/CustomGravity.h"
#include "Game/Match/DestroyIfTooFar.h"
#include "Game/Match/DestroyUnderWater.h"
#include "Game/Match/FloatingObject.h"
#include "Game/Match/GameLayers.h"
#include "Game/Match/Health.h"
#include "Game/Match/MoveForward.h"
#include "Game/Match/Passive.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/Ship.h"
#include "Game/Match/ShipAttachment.h"
#include "Game/Presentation/MatchVisuals.h"

#include <array>
#include <string>

namespace Game::ShipTemplates
{
namespace
{
using Engine::GameObject;
using Engine::Vector3;

// Built on the first call and kept until the program ends, so references and spans into it stay
// valid. By the header's formula and the default water drag of 2.5, the skiff tops out at 6 / (1 x
// 2.5) = 2.4, the frigate at 1.6 and the dreadnought at 1.2.
const std::array<HullSpec, 3>& HullTable()
{
    // Small and quick with two slots; the all-rounder with three; slow, tough, five slots.
    static const std::array<HullSpec, 3> hulls{{
        {SKIFF, {0.8f, 0.4f, 1.4f}, 1.0f, 60.0f, 6.0f, {{0.0f, 0.2f, 0.45f}, {0.0f, 0.2f, -0.4f}}},
        {FRIGATE,
         {1.1f, 0.5f, 2.0f},
         2.0f,
         120.0f,
         8.0f,
         {{0.0f, 0.25f, 0.75f}, {-0.35f, 0.25f, -0.2f}, {0.35f, 0.25f, -0.2f}}},
        {DREADNOUGHT,
         {1.5f, 0.6f, 2.8f},
         4.0f,
         220.0f,
         12.0f,
         {{0.0f, 0.3f, 1.1f},
          {-0.5f, 0.3f, 0.35f},
          {0.5f, 0.3f, 0.35f},
          {-0.5f, 0.3f, -0.6f},
          {0.5f, 0.3f, -0.6f}}},
    }};
    return hulls;
}

// The layer is copied from the parent once, at creation, so the parent must already have its final
// layer.
GameObject& AddChild(GameObject& parent, const char* name, const Vector3& localPosition = Vector3(0.0f))
{
    GameObject& child = GameObject::Create(name, &parent.GetTransform());
    child.SetLayer(parent.Layer());
    child.GetTransform().SetLocalPosition(localPosition);
    return child;
}

// Slots are handed to the ship in table order, which makes the index the slot id: reordering a
// hull's list renumbers its slots. The parent of the slots sits at the root's origin, so the
// table's positions are hull-local.
void AddSlots(GameObject& root, Ship& ship, const HullSpec& hull)
{
    GameObject& slots = AddChild(root, SLOTS);
    for (size_t i = 0; i < hull.slots.size(); ++i)
    {
        GameObject& slot = AddChild(slots, ("Slot" + std::to_string(i)).c_str(), hull.slots[i]);
        ship.AddAttachmentSlot(slot.GetTransform());
    }
}

// The marker's height scales with the hull: a frigate 0.5 high with a markerHeight of 1 gets it
// 0.5 above the centre, a quarter unit over its deck. Body and gravity must be components that
// live as long as the root, since only their pointers are passed on.
void AddFloating(GameObject& root, Engine::Rigidbody& body, CustomGravity& gravity, const HullSpec& hull,
                 const FloatTuning& tuning)
{
    GameObject& marker = AddChild(root, ARCHIMEDES_MARKER, {0.0f, hull.size.y * tuning.markerHeight, 0.0f});
    auto& floating = root.AddComponent<FloatingObject>();
    floating.SetBody(&body);
    floating.SetGravity(&gravity);
    floating.SetArchimedesMarker(&marker.GetTransform());
    floating.SetArchimedesDelta(tuning.archimedesDelta);
    floating.SetArchimedesForceCoefficient(tuning.archimedesForceCoefficient);
    floating.SetDrags(tuning.underWaterDrag, tuning.aboveWaterDrag);
    floating.SetGravities(tuning.fallingGravity, tuning.normalGravity);
}

// Sits 0.6 above the hull's height, so 1.2 over the centre of a dreadnought. It starts inactive,
// and the ship gets both the object to switch and the text to fill.
void AddEnergyCostLabel(GameObject& root, Ship& ship, const HullSpec& hull)
{
    GameObject& label = AddChild(root, ENERGY_COST, {0.0f, hull.size.y + 0.6f, 0.0f});
    auto& text = label.AddComponent<EnergyCostText>();
    label.SetActive(false);
    ship.SetEnergyCostContainer(&label, &text);
}

// Must run before a builder adds children, because they copy the layer set here.
void BuildAttachmentRoot(GameObject& root)
{
    root.SetLayer(GameLayers::Ship);
    root.AddComponent<ShipAttachment>();
    root.AddComponent<PlayerId>();
    root.AddComponent<Passive>();
}

void BuildSaw(GameObject& root)
{
    BuildAttachmentRoot(root);
    AddChild(root, BLADE, {0.0f, 0.1f, 0.45f});
    // The blade's reach; a trigger joins the hull's body without pushing anything.
    auto& reach = root.AddComponent<Engine::BoxCollider>(Vector3(0.6f, 0.4f, 0.5f));
    // The box is centred ahead of the root and reaches from z 0.25 to 0.75, enclosing the blade's
    // position at 0.45.
    reach.SetCenter({0.0f, 0.0f, 0.5f});
    reach.SetTrigger(true);
    Visuals::DressSaw(root);
}

// Adds no collider or body of its own, only the muzzle point ahead of and slightly above the slot.
void BuildCannon(GameObject& root)
{
    BuildAttachmentRoot(root);
    AddChild(root, LAUNCH_POINT, {0.0f, 0.15f, 0.4f});
    Visuals::DressCannon(root);
}

void BuildHarpoonLauncher(GameObject& root)
{
    BuildAttachmentRoot(root);
    // Level with the slot: the sight runs at half the launch point's height, and from the
    // tallest deck it must still meet a skiff's low hull.
    AddChild(root, LAUNCH_POINT, {0.0f, 0.0f, 0.35f});
    Visuals::DressHarpoonLauncher(root);
}

void BuildBumper(GameObject& root)
{
    BuildAttachmentRoot(root);
    // Its own light body, welded to the hull when fitted, so that its blows push back on it.
    // No gravity of its own: the hull's buoyancy carries it.
    auto& body = root.AddComponent<Engine::Rigidbody>();
    // A fifth of the skiff's mass and a twentieth of the dreadnought's, so fitting one changes the
    // hull's handling little.
    body.SetMass(0.2f);
    body.SetUseGravity(false);
    auto& reach = root.AddComponent<Engine::BoxCollider>(Vector3(0.9f, 0.5f, 0.6f));
    reach.SetCenter({0.0f, 0.0f, 0.45f});
    reach.SetTrigger(true);
    Visuals::DressBumper(root);
}
} // namespace

// A read-only view of the static table; callers may keep it.
std::span<const HullSpec> Hulls()
{
    return HullTable();
}

// The specification, sea and tuning are only read during the call. Components come before the
// setters that take their addresses, so a new part belongs after whatever it points to.
void BuildHull(GameObject& root, const HullSpec& hull, const SimulationSeaConfig& sea,
               const FloatTuning& tuning)
{
    // First, because every child added below copies this layer.
    root.SetLayer(GameLayers::Ship);
    auto& body = root.AddComponent<Engine::Rigidbody>();
    body.SetMass(hull.mass);
    body.SetAngularDrag(tuning.angularDrag);
    auto& collider = root.AddComponent<Engine::BoxCollider>(hull.size);
    auto& health = root.AddComponent<Health>(hull.hitPoints);
    auto& playerId = root.AddComponent<PlayerId>();
    root.AddComponent<Passive>();
    auto& gravity = root.AddComponent<CustomGravity>();
    gravity.SetBody(&body);
    // A keel depth of zero or less leaves out the keel child and the application point. With the
    // defaults a frigate's weight acts 0.5 below its centre and its buoyancy 0.5 above.
    if (tuning.keelDepth > 0.0f)
        gravity.SetGravityApplicationPoint(
            &AddChild(root, KEEL, {0.0f, -hull.size.y * tuning.keelDepth, 0.0f}).GetTransform());
    AddFloating(root, body, gravity, hull, tuning);
    root.AddComponent<MoveForward>(hull.force);
    root.AddComponent<DestroyIfTooFar>(sea.MaxHorizontalDistance(), sea.MaxVerticalDistance());
    root.AddComponent<DestroyUnderWater>(tuning.maxDepth);

    auto& ship = root.AddComponent<Ship>();
    ship.SetHealth(&health);
    ship.SetBody(&body);
    ship.SetCollider(&collider);
    ship.SetPlayerId(&playerId);
    AddSlots(root, ship, hull);
    ship.SetAttachmentsContainer(&AddChild(root, ATTACHMENTS).GetTransform());
    GameObject& explosion = AddChild(root, EXPLOSION);
    // Inactive from the start, so that a newly built hull does not show its explosion.
    explosion.SetActive(false);
    ship.SetExplosionEffect(&explosion);
    AddEnergyCostLabel(root, ship, hull);
    Visuals::DressHull(root);
}

void Register(const SimulationSeaConfig& sea)
{
    // The builder runs long after this call, so it captures copies: the sea may be the temporary
    // default argument. Hulls registered here use the default float tuning.
    for (const HullSpec& hull : HullTable())
        Engine::Templates::Register(hull.path, [hull, sea](GameObject& root) { BuildHull(root, hull, sea); });
    Engine::Templates::Register(SAW, BuildSaw);
    Engine::Templates::Register(CANNON, BuildCannon);
    Engine::Templates::Register(HARPOON_LAUNCHER, BuildHarpoonLauncher);
    Engine::Templates::Register(BUMPER, BuildBumper);
}

} // namespace Game::ShipTemplates
