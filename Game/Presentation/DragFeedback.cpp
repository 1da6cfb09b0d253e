/*
 * Builds the visuals of a drag launch and hands them to the spawner. DressSpawner creates the two
 * markers, a highlight for each zone that exists and, given a canvas, the finger; all of them
 * start hidden. ShowRefusal works separately, turning a refusal into a localized message at the
 * drop point. Neither shows anything while IsEnabled() is false.
 */
#include "Game/Presentation/DragFeedback.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/SharedPrimitives.h"
#include "Engine/Scenes/Templates.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/CanvasTexture.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Game/Match/InterfaceLinking.h"
#include "Game/Match/ShipSpawnerZone.h"
#include "Game/Presentation/LocalizedLabel.h"
#include "Game/Presentation/MatchTexts.h"
#include "Game/Presentation/MatchVisuals.h"
#include "Game/Presentation/MouseFinger.h"
#include "Game/Presentation/SpawnZoneHighlight.h"

#include <cmath>

namespace Game::Visuals
{
namespace
{
using Engine::Color;
using Engine::GameObject;
using Engine::Vector3;

constexpr Color kValid{0.3f, 0.95f, 0.45f, 0.45f};
constexpr Color kInvalid{1.0f, 0.25f, 0.2f, 0.45f};
constexpr Color kZone{1.0f, 1.0f, 1.0f, 0.18f};
constexpr Color kZoneEdge{1.0f, 1.0f, 1.0f, 0.85f};

void AddMesh(GameObject& parent, const char* name, std::shared_ptr<Engine::Mesh> mesh, const Color& color,
             const Vector3& localPosition)
{
    GameObject& object = GameObject::Create(name, &parent.GetTransform());
    object.GetTransform().SetLocalPosition(localPosition);
    object.AddComponent<Engine::MeshRenderer>(std::move(mesh), SolidMaterial(color));
}

// A flat disc just over the waves' crests, where the preview would land.
Engine::Ref<GameObject> AddPlacementMarker(const char* name, const Color& color, float radius)
{
    GameObject& marker = GameObject::Create(name);
    // The height sits on the child disc, so the marker itself can be moved to a point on the water
    // without an added offset.
    AddMesh(marker, "Disc", Engine::SharedPrimitives::Cylinder(radius, 0.04f, 32), color,
            {0.0f, 0.16f, 0.0f});
    marker.SetActive(false);
    return &marker;
}

// The zone's rectangle on the water: a faint fill inside a bright frame.
void AddZoneHighlight(ShipSpawnerDragAndDrop& spawner, ShipSpawnerZone& zone)
{
    GameObject& visual = GameObject::Create(ZONE_HIGHLIGHT, &zone.GetTransform());
    const Engine::Vector2 size = zone.spawnAreaSize;
    constexpr float EDGE = 0.12f;
    constexpr float HEIGHT = 0.15f; // over the crests
    // The area's y runs along local z. Fill and frame share a centre height, but the frame is
    // thicker (0.05 against 0.02) and so stands out above the fill.
    AddMesh(visual, "Fill", Engine::SharedPrimitives::Box({size.x, 0.02f, size.y}), kZone,
            {0.0f, HEIGHT, 0.0f});
    for (const float side : {-1.0f, 1.0f})
    {
        // The bars are centred on the border and lengthened by EDGE to close the corners: for a 10
        // by 6 zone, two bars of 10.12 lie at z = -3 and 3, and two of 6.12 at x = -5 and 5.
        AddMesh(visual, "Edge", Engine::SharedPrimitives::Box({size.x + EDGE, 0.05f, EDGE}), kZoneEdge,
                {0.0f, HEIGHT, side * 0.5f * size.y});
        AddMesh(visual, "Edge", Engine::SharedPrimitives::Box({EDGE, 0.05f, size.y + EDGE}), kZoneEdge,
                {side * 0.5f * size.x, HEIGHT, 0.0f});
    }
    // The component goes on the zone's object, not on the visual, so hiding the visual does not
    // deactivate the component that refers to it.
    auto& highlight = zone.GetGameObject().AddComponent<SpawnZoneHighlight>();
    highlight.spawner = &spawner;
    highlight.zone = &zone;
    highlight.visual = &visual;
    visual.SetActive(false);
}

// A fingertip: a soft disc with a bright rim.
const Engine::Sprite& FingerSprite()
{
    // Drawn once, on the first call, and shared by later ones.
    static const Engine::Sprite sprite = []
    {
        constexpr int SIZE = 32;
        auto texture = std::make_shared<Engine::CanvasTexture>(SIZE, SIZE, 0x00000000u);
        const float centre = 0.5f * (SIZE - 1);
        for (int y = 0; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x)
            {
                const float r = std::hypot(static_cast<float>(x) - centre, static_cast<float>(y) - centre);
                if (r > centre)
                    continue;
                // With the centre at 15.5 the rim covers radii above 12.5: pixel (3, 15) at about
                // 12.51 is rim, (15, 15) at 0.71 is the faint inside, and the corner (0, 0) at
                // 21.9 was skipped and stays transparent.
                texture->SetPixel(x, y, r > centre - 3.0f ? 0xFFFFFFF0u : 0xFFFFFF60u);
            }
        return Engine::Sprite::FromTexture(std::move(texture));
    }();
    return sprite;
}

Engine::Ref<MouseFinger> AddFinger(Engine::Canvas& canvas)
{
    GameObject& holder = GameObject::Create("MouseFinger", &canvas.GetTransform());
    // The picture is a child of its own, so it can be switched off while the holder with the
    // MouseFinger component stays active.
    GameObject& finger = GameObject::Create("Finger", &holder.GetTransform());
    auto& rect = finger.AddComponent<Engine::RectTransform>();
    rect.SetFixed({0.0f, 0.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {56.0f, 56.0f});
    auto& image = finger.AddComponent<Engine::Image>();
    image.SetSprite(FingerSprite());
    image.SetRaycastTarget(false); // the drag goes on under it
    finger.SetActive(false);
    auto& mouseFinger = holder.AddComponent<MouseFinger>();
    mouseFinger.SetFinger(&rect);
    return &mouseFinger;
}
} // namespace

DragFeedback DressSpawner(ShipSpawnerDragAndDrop& spawner, float clearance, Engine::Canvas* hudCanvas)
{
    DragFeedback feedback;
    // Returning here leaves the spawner's effects and callback as they were, and the finger
    // reference empty.
    if (!IsEnabled())
        return feedback;
    // The disc covers the clearance kept from other ships: a ship inside it blocks the drop.
    spawner.validPlacementEffect = AddPlacementMarker(VALID_PLACEMENT, kValid, 2.0f * clearance);
    spawner.invalidPlacementEffect = AddPlacementMarker(INVALID_PLACEMENT, kInvalid, 2.0f * clearance);
    for (ShipSpawnerZone* zone : {spawner.shipSpawnerPlayerZone.Get(), spawner.shipSpawnerEnemyZone.Get()})
        if (zone)
            AddZoneHighlight(spawner, *zone);
    if (hudCanvas)
    {
        feedback.finger = AddFinger(*hudCanvas);
        // The callback holds a Ref instead of a pointer because the spawner may outlive the
        // canvas; the call then does nothing.
        spawner.onShowFinger = [finger = feedback.finger](bool dragging)
        {
            if (MouseFinger* f = finger.Get())
                f->setShowFinger(dragging);
        };
    }
    return feedback;
}

const char* RefusalText(ShipSpawnerDragAndDrop::Refusal refusal) noexcept
{
    using Refusal = ShipSpawnerDragAndDrop::Refusal;
    // There is no default label, so a compiler can warn when a new refusal is not handled here.
    switch (refusal)
    {
    case Refusal::OutsideZone:
        return MatchTexts::DROP_OUTSIDE_ZONE;
    case Refusal::TooClose:
        return MatchTexts::DROP_TOO_CLOSE;
    case Refusal::NotEnoughEnergy: // NotEnoughEnergyMessages answers OnNotEnoughEnergy
    case Refusal::None:
        break;
    }
    return nullptr;
}

void ShowRefusal(ShipSpawnerDragAndDrop::Refusal refusal, const Vector3& where)
{
    const char* text = RefusalText(refusal);
    const Engine::Template message = Engine::Templates::Load(REFUSAL_MESSAGE);
    // Refusals without a text end here, as does a message template that could not be loaded.
    if (!IsEnabled() || !text || !message)
        return;
    // Without an InterfaceLinking the message is created with a null parent.
    const InterfaceLinking* linking = InterfaceLinking::Find();
    GameObject& shown =
        Engine::Instantiate(message, where + Vector3(0.0f, 1.0f, 0.0f), Engine::IdentityRotation,
                            linking ? linking->effects.Get() : nullptr);
    if (auto* label = shown.GetComponentInChildren<Engine::Text>(true))
        Localize(*label, text);
}

} // namespace Game::Visuals
