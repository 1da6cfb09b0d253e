#include "Game/Presentation/MatchVisuals.h"

#include "Engine/Animation/AnimationClip.h"
#include "Engine/Animation/Animator.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Render/CombinedMesh.h"
#include "Engine/Render/LineRenderer.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/SharedPrimitives.h"
#include "Engine/Scenes/Templates.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Font.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Game/Match/Bomb.h"
#include "Game/Match/ChangedColors.h"
#include "Game/Match/Health.h"
#include "Game/Match/MatchStatistics.h"
#include "Game/Match/NotEnoughEnergyMessages.h"
#include "Game/Match/PlayerEnergy.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/ResultScreenPanel.h"
#include "Game/Match/Ship.h"
#include "Game/Presentation/AlwaysRotate.h"
#include "Game/Presentation/BombMarker.h"
#include "Game/Presentation/DragFeedback.h"
#include "Game/Presentation/EnergyCostLabel.h"
#include "Game/Presentation/FloatingDamageNumbers.h"
#include "Game/Presentation/FloatingMessage.h"
#include "Game/Presentation/GameplayEnergyPanel.h"
#include "Game/Presentation/GameplayEnergyPanelSingleBar.h"
#include "Game/Presentation/HealthBar.h"
#include "Game/Presentation/HealthBarLook.h"
#include "Game/Presentation/HudScale.h"
#include "Game/Presentation/InterfaceLook.h"
#include "Game/Presentation/LocalizedLabel.h"
#include "Game/Presentation/MatchTexts.h"
#include "Game/Presentation/ResultStatisticsText.h"
#include "Game/Presentation/ScreenAnchor.h"
#include "Game/Presentation/SeaWaterDropSplash.h"
#include "Game/Presentation/SeaWaterSurface.h"
#include "Game/Presentation/ShipLandingSplashesEffect.h"
#include "Game/Presentation/WaterWavesEffect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <span>
#include <string_view>
#include <tuple>

namespace Game::Visuals
{
namespace
{
using Engine::Color;
using Engine::GameObject;
using Engine::Vector2;
using Engine::Vector3;

GameObject& Child(GameObject& parent, const char* name, const Vector3& localPosition = Vector3(0.0f))
{
    GameObject& child = GameObject::Create(name, &parent.GetTransform());
    child.SetLayer(parent.Layer());
    child.GetTransform().SetLocalPosition(localPosition);
    return child;
}

// A shared unit shape and the scale that gives it its size: boxes, cylinders, spheres and
// hulls of every size share one mesh each, so that they are drawn in one instanced call (the
// lit shader carries normals through the scale).
struct Shape
{
    Shape(std::shared_ptr<Engine::Mesh> m, const Vector3& s = Vector3(1.0f)) : mesh(std::move(m)), scale(s) {}
    std::shared_ptr<Engine::Mesh> mesh;
    Vector3 scale;
    // Drawn instead while the shape's bounding sphere is under `lowDetailBelowPixels` pixels of
    // radius: chosen so that the two outlines differ by less than LOW_DETAIL_PIXELS there.
    std::shared_ptr<Engine::Mesh> lowDetail;
    float lowDetailBelowPixels = 0.0f;
};

// How far (in pixels) a simpler mesh's outline may stray from the full one's: less than half
// a pixel does not show.
constexpr float LOW_DETAIL_PIXELS = 0.4f;
constexpr int LOW_DETAIL_SEGMENTS = 6;

Shape BoxShape(const Vector3& size)
{
    return {Engine::SharedPrimitives::Box(), size};
}

Shape CylinderShape(float radius, float height, int segments)
{
    Shape shape{Engine::SharedPrimitives::Cylinder(1.0f, 1.0f, segments), {radius, height, radius}};
    if (segments > LOW_DETAIL_SEGMENTS && segments <= 10)
    {
        // A regular polygon's edge sits cos(pi / n) of the radius from the centre: the full and
        // the simpler outline differ by the difference of those, times the radius on screen.
        const float stray = std::cos(3.14159265f / static_cast<float>(segments)) -
                            std::cos(3.14159265f / static_cast<float>(LOW_DETAIL_SEGMENTS));
        const float bounds = std::sqrt(2.0f * radius * radius + 0.25f * height * height);
        shape.lowDetail = Engine::SharedPrimitives::Cylinder(1.0f, 1.0f, LOW_DETAIL_SEGMENTS);
        shape.lowDetailBelowPixels = LOW_DETAIL_PIXELS * bounds / (stray * radius);
    }
    return shape;
}

// The blade's edge (its thickness) shows only on a blade big enough on screen.
Shape SawShape(float radius, int teeth, float toothDepth, float thickness)
{
    Shape shape{Engine::SharedPrimitives::SawBlade(radius, teeth, toothDepth, thickness)};
    const float bounds = std::sqrt(2.0f * radius * radius + 0.25f * thickness * thickness);
    shape.lowDetail = Engine::SharedPrimitives::SawBlade(radius, teeth, toothDepth, 0.0f);
    shape.lowDetailBelowPixels = LOW_DETAIL_PIXELS * bounds / thickness;
    return shape;
}

Shape SphereShape(float radius, int subdivisions)
{
    return {Engine::SharedPrimitives::Sphere(1.0f, subdivisions), Vector3(radius)};
}

// Hulls differ in size only: the bow is always 0.35 of the length.
Shape HullShape(const Vector3& size)
{
    return {Engine::SharedPrimitives::Hull(1.0f, 1.0f, 1.0f, 0.35f), size};
}

Engine::MeshRenderer& AddMesh(GameObject& parent, const char* name, const Shape& shape,
                              std::shared_ptr<Engine::Material> material, const Vector3& localPosition,
                              const Engine::Quaternion& localRotation = Engine::IdentityRotation)
{
    GameObject& object = Child(parent, name, localPosition);
    object.GetTransform().SetLocalRotation(localRotation);
    object.GetTransform().SetLocalScale(shape.scale);
    auto& renderer = object.AddComponent<Engine::MeshRenderer>(shape.mesh, std::move(material));
    if (shape.lowDetail)
        renderer.SetLowDetail(shape.lowDetail, shape.lowDetailBelowPixels);
    return renderer;
}

// One rigid part of an object drawn merged with its neighbours (see AddMerged).
struct Part
{
    Shape shape;
    Color color;      // a fixed colour; unused by a part that shows the side
    bool side;        // takes the side's colour (the renderer's material) instead
    Vector3 position; // in the object
    Engine::Quaternion rotation = Engine::IdentityRotation;
    bool restsInside = false; // its underside lies in or on the hull: never seen, left out

    [[nodiscard]] Engine::MeshPart Merged(const std::shared_ptr<Engine::Mesh>& mesh) const
    {
        return {mesh,
                glm::translate(Engine::Matrix4(1.0f), position) * glm::mat4_cast(rotation) *
                    glm::scale(Engine::Matrix4(1.0f), shape.scale),
                side ? Color::White() : color, side, restsInside};
    }
};

// Parts that never move against each other as one mesh and one renderer: software GL pays for
// every instance, and a ship's hull, deck and cabin would be three. The parts that show the side
// take the renderer's material colour (`material`, the one ChangedColors recolours); the others
// keep their own colours in the vertices, so the side colour stays on those parts alone. Objects
// of the same make share the merged mesh and draw in one instanced call.
Engine::MeshRenderer& AddMerged(GameObject& parent, const char* name, std::span<const Part> parts,
                                std::shared_ptr<Engine::Material> material)
{
    const size_t count = std::min(parts.size(), Engine::CombinedMesh::MAX_PARTS);
    // A part may go simpler while one world unit covers fewer pixels than its own limit; the
    // merged mesh goes simpler in two steps: the parts with the highest limit first (a cannon's
    // thin barrel), then every part (its base too) below the lowest limit.
    std::array<float, Engine::CombinedMesh::MAX_PARTS> limit{}; // pixels per unit; 0: no simpler mesh
    float highest = 0.0f;
    float lowest = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        const Shape& shape = parts[i].shape;
        if (!shape.lowDetail)
            continue;
        limit[i] =
            shape.lowDetailBelowPixels / glm::length(shape.mesh->GetBounds().Size() * 0.5f * shape.scale);
        highest = std::max(highest, limit[i]);
        lowest = lowest > 0.0f ? std::min(lowest, limit[i]) : limit[i];
    }
    // The merged mesh with the parts whose limit is at least `from` simpler (none for `from` 0).
    const auto mergedWith = [&](float from)
    {
        std::array<Engine::MeshPart, Engine::CombinedMesh::MAX_PARTS> merged;
        for (size_t i = 0; i < count; ++i)
        {
            const Shape& shape = parts[i].shape;
            merged[i] = parts[i].Merged(from > 0.0f && limit[i] >= from ? shape.lowDetail : shape.mesh);
        }
        return Engine::CombinedMesh::Shared(std::span(merged.data(), count), name);
    };
    Shape merged{mergedWith(0.0f)};
    const float radius = glm::length(merged.mesh->GetBounds().Size() * 0.5f);
    Engine::MeshRenderer& renderer = AddMesh(parent, name, merged, std::move(material), Vector3(0.0f));
    if (highest > 0.0f)
        renderer.SetLowDetail(mergedWith(highest), radius * highest);
    if (lowest > 0.0f && lowest < highest)
        renderer.SetLowerDetail(mergedWith(lowest), radius * lowest);
    return renderer;
}

// Cylinders are built upright; weapons point them forward.
const Engine::Quaternion kAlongZ = Engine::EulerDegrees(90.0f, 0.0f, 0.0f);

ChangedColors& AddSideColors(GameObject& root, const std::shared_ptr<Engine::Material>& original,
                             const Color& neutral)
{
    auto& colors = root.AddComponent<ChangedColors>();
    colors.changes.push_back({original, Palette::Player, Palette::Enemy, neutral});
    colors.playerId = root.GetComponent<PlayerId>();
    return colors;
}

// A world-anchored interface element: a root canvas on a world object, with one pinned child.
GameObject& AddPinnedElement(GameObject& worldObject, const char* name, Vector2 size, int sortOrder)
{
    worldObject.AddComponent<Engine::RectTransform>();
    worldObject.AddComponent<Engine::Canvas>().SetSortOrder(sortOrder);
    GameObject& element = Child(worldObject, name);
    auto& rect = element.AddComponent<Engine::RectTransform>();
    rect.SetFixed({0.0f, 0.0f}, {0.5f, 0.5f}, ScreenAnchor::OFF_SCREEN, size);
    element.AddComponent<ScreenAnchor>().target = &worldObject.GetTransform();
    return element;
}

Engine::Text& AddLabel(GameObject& object, const std::string& text, float size, const Color& color)
{
    auto& label = object.AddComponent<Engine::Text>();
    label.SetText(text);
    label.SetFontSize(size);
    label.SetColor(color);
    label.SetAlignment(Engine::TextAnchor::MiddleCenter);
    label.SetWrap(false);
    label.SetRaycastTarget(false);
    return label;
}

void AddHealthBar(GameObject& hull, Health& health, float height, float hullLength)
{
    GameObject& holder = Child(hull, HEALTH_BAR, {0.0f, height, 0.0f});
    GameObject& visual = AddPinnedElement(holder, "Visual", {64.0f, 9.0f}, 5);
    visual.AddComponent<Engine::Image>().SetColor({0.08f, 0.08f, 0.1f, 0.8f});
    GameObject& fill = Child(visual, "Fill");
    fill.AddComponent<Engine::RectTransform>().Stretch();
    auto& image = fill.AddComponent<Engine::Image>();
    image.SetColor({0.25f, 0.9f, 0.3f, 1.0f});
    image.SetRaycastTarget(false);
    visual.GetComponent<Engine::Image>()->SetRaycastTarget(false);
    auto& bar = holder.AddComponent<HealthBar>();
    bar.health = &health;
    bar.fill = &image;
    auto& look = holder.AddComponent<HealthBarLook>();
    look.ship = hull.GetComponent<Ship>();
    look.fill = &image;
    look.bar = visual.GetComponent<Engine::RectTransform>();
    look.hullLength = hullLength;
}

// The cost above a docked ship, on the ship's own label holder (shown only while it is).
void AddEnergyCostLabel(Ship& ship)
{
    GameObject* holder = ship.EnergyCostContainer();
    EnergyCostText* source = ship.EnergyCostLabel();
    if (!holder || !source)
        return;
    GameObject& element = AddPinnedElement(*holder, "Label", {72.0f, 26.0f}, 6);
    InterfaceLook::Badge(element);
    element.GetComponent<ScreenAnchor>()->worldOffset = {0.0f, 1.0f, 0.0f}; // clear of masts and guns
    Engine::Text& text = AddLabel(element, source->text, 20.0f, Palette::Label);
    text.SetSprites({EnergyCostLabel::EnergySign()});
    auto& label = element.AddComponent<EnergyCostLabel>();
    label.source = source;
    label.text = &text;
    label.health = ship.GetHealth();
}

void AddWake(GameObject& hull, const Vector3& size)
{
    GameObject& wake = Child(hull, WAKE, {0.0f, 0.0f, -0.5f * size.z});
    wake.GetTransform().SetLocalRotation(Engine::LookRotation({0.0f, 0.6f, -1.0f}));
    auto& foam = wake.AddComponent<Engine::ParticleSystem>(WakeSettings());
    auto& waves = hull.AddComponent<WaterWavesEffect>();
    waves.particleSystem = &foam;
    waves.maxAboveWater = size.y;
    waves.minBelowWater = size.y;
}

void BuildSplash(GameObject& root, bool faceUp)
{
    GameObject& spray = faceUp ? Child(root, "Spray") : root;
    if (faceUp)
        spray.GetTransform().SetLocalRotation(
            Engine::LookRotation(Engine::Vectors::Up, Engine::Vectors::Forward));
    spray.AddComponent<Engine::ParticleSystem>(SplashSettings());
}

// Makes the default font's atlas for `size` (as a Text of that size picks it) and its glyphs of
// `characters`.
void WarmGlyphs(float size, std::u32string_view characters)
{
    const std::shared_ptr<Engine::Font> font = Engine::Font::Default();
    if (!font)
        return;
    Engine::FontAtlas& atlas = font->Atlas(static_cast<int>(std::lround(size)));
    for (const char32_t c : characters)
        (void)atlas.Glyph(c);
}

void BuildFloatingText(GameObject& root, const std::string& text, float size, const Color& color,
                       float height, float duration)
{
    GameObject& label = AddPinnedElement(root, "Label", {360.0f, size * 1.6f}, 20);
    // A dark rim: numbers and messages read over sea, foam and ships alike.
    AddLabel(label, text, size, color).SetOutline({0.05f, 0.05f, 0.08f, 0.9f}, 2.0f);
    auto& message = root.AddComponent<FloatingMessage>();
    message.floatingHeight = height;
    message.floatingDuration = duration;
    message.fadeOutDuration = duration;
}

void SetFillColor(GameObject& bar, float t)
{
    static constexpr Color kEmpty{0.2f, 0.22f, 0.3f, 1.0f};
    static constexpr Color kFull{0.35f, 0.85f, 1.0f, 1.0f};
    if (Engine::Transform* fill = bar.GetTransform().Find("Fill"))
        if (auto* image = fill->GetGameObject().GetComponent<Engine::Image>())
            image->SetColor({kEmpty.r + (kFull.r - kEmpty.r) * t, kEmpty.g + (kFull.g - kEmpty.g) * t,
                             kEmpty.b + (kFull.b - kEmpty.b) * t, 1.0f});
}

const std::shared_ptr<const Engine::AnimatorController>& EnergyBarController()
{
    static const std::shared_ptr<const Engine::AnimatorController> controller = []
    {
        auto states = std::make_shared<Engine::AnimatorController>();
        auto clip = [](const char* name, float from, float to)
        {
            auto c = std::make_shared<Engine::AnimationClip>(name);
            c->SetFloatCurve("fill", Engine::AnimationCurve::EaseInOut(0.0f, from, 0.15f, to),
                             [](GameObject& root, float t) { SetFillColor(root, t); });
            return c;
        };
        states->AddState("Empty", clip("Empty", 0.0f, 0.0f));
        states->AddState("Full", clip("Full", 0.0f, 1.0f));
        states->AddTransition(
            {"Empty",
             "Full",
             {{Engine::AnimatorCondition::Kind::If, GameplayEnergyPanelSingleBar::HAS_ENOUGH_ENERGY}}});
        states->AddTransition(
            {"Full",
             "Empty",
             {{Engine::AnimatorCondition::Kind::IfNot, GameplayEnergyPanelSingleBar::HAS_ENOUGH_ENERGY}}});
        return std::shared_ptr<const Engine::AnimatorController>(std::move(states));
    }();
    return controller;
}

void BuildEnergyBar(GameObject& root)
{
    root.AddComponent<Engine::RectTransform>().SetSizeDelta({30.0f, 44.0f});
    // The panel lies over the sea: drags that start on it must still reach the launcher.
    InterfaceLook::BarFrame(root);
    GameObject& fill = Child(root, "Fill");
    auto& rect = fill.AddComponent<Engine::RectTransform>();
    rect.Stretch();
    rect.SetOffsetMin({3.0f, 3.0f});
    rect.SetOffsetMax({-3.0f, -3.0f});
    fill.AddComponent<Engine::Image>().SetRaycastTarget(false);
    SetFillColor(root, 0.0f);
    auto& animator = root.AddComponent<Engine::Animator>();
    animator.SetController(EnergyBarController());
    root.AddComponent<GameplayEnergyPanelSingleBar>().animator = &animator;
}

void BuildEnergySign(GameObject& root)
{
    root.AddComponent<Engine::RectTransform>().SetSizeDelta({30.0f, 44.0f});
    InterfaceLook::Badge(root);
    // The same bolt as the cost labels over the docked ships.
    GameObject& bolt = Child(root, "Bolt");
    auto& boltRect = bolt.AddComponent<Engine::RectTransform>();
    boltRect.Stretch();
    boltRect.SetOffsetMin({4.0f, 8.0f});
    boltRect.SetOffsetMax({-4.0f, -8.0f});
    auto& boltImage = bolt.AddComponent<Engine::Image>();
    boltImage.SetSprite(EnergyCostLabel::EnergySign());
    boltImage.SetRaycastTarget(false);
}

Engine::ParticleSettings Burst(int count, float speedMin, float speedMax, float lifeMin, float lifeMax,
                               float size, const Color& color, float cone, float gravity)
{
    Engine::ParticleSettings s;
    s.looping = false;
    s.duration = 0.5f;
    s.rateOverTime = 0.0f;
    s.bursts = {{0.0f, count}};
    s.speedMin = speedMin;
    s.speedMax = speedMax;
    s.lifetimeMin = lifeMin;
    s.lifetimeMax = lifeMax;
    s.sizeMin = size * 0.6f;
    s.sizeMax = size;
    s.colorAtStart = color;
    s.colorAtEnd = color.WithAlpha(0.0f);
    s.coneAngle = cone;
    s.gravityModifier = gravity;
    return s;
}

Engine::Button& AddButton(GameObject& parent, const char* name, const std::string& text, Vector2 position)
{
    GameObject& object = Child(parent, name);
    object.AddComponent<Engine::RectTransform>().SetFixed({0.5f, 0.5f}, {0.5f, 0.5f}, position,
                                                          {220.0f, 60.0f});
    InterfaceLook::Button(object);
    auto& button = object.AddComponent<Engine::Button>();
    GameObject& label = Child(object, "Label");
    label.AddComponent<Engine::RectTransform>().Stretch();
    Localize(AddLabel(label, text, 28.0f, {0.1f, 0.1f, 0.12f, 1.0f}), text);
    return button;
}

constexpr float RESULT_PANEL_SPAN = 580.0f; // canvas units: the backdrop and a little margin

// The match's time and each side's ships launched and sunk, under the title.
void AddResultStatistics(GameObject& parent, MatchStatistics& statistics)
{
    GameObject& holder = Child(parent, "Statistics");
    holder.AddComponent<Engine::RectTransform>().Stretch();
    auto& lines = holder.AddComponent<ResultStatisticsText>();
    lines.statistics = &statistics;
    const auto line = [&holder](const char* name, float y, const Color& color)
    {
        GameObject& object = Child(holder, name);
        object.AddComponent<Engine::RectTransform>().SetFixed({0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, y},
                                                              {520.0f, 30.0f});
        return Engine::Ref<Engine::Text>(&AddLabel(object, "", 24.0f, color));
    };
    lines.timeText = line("Time", 8.0f, Palette::Label);
    lines.playerText = line("Player", -20.0f, Palette::Player.WithAlpha(1.0f));
    lines.botText = line("Bot", -48.0f, Palette::Enemy.WithAlpha(1.0f));
}

void AddResultTitle(GameObject& holder, const std::string& text, const Color& color)
{
    holder.AddComponent<Engine::RectTransform>().Stretch();
    GameObject& title = Child(holder, "Title");
    title.AddComponent<Engine::RectTransform>().SetFixed({0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 70.0f},
                                                         {600.0f, 90.0f});
    Localize(AddLabel(title, text, 64.0f, color), text);
}
} // namespace

// ---- Palette and materials

const std::shared_ptr<Engine::Material>& SideMaterial()
{
    static const auto material =
        std::make_shared<Engine::Material>(Engine::ShaderKind::Lit, Palette::Neutral, "Side");
    return material;
}

const std::shared_ptr<Engine::Material>& BombMaterial()
{
    static const auto material =
        std::make_shared<Engine::Material>(Engine::ShaderKind::Lit, Palette::BombNeutral, "BombSide");
    return material;
}

std::shared_ptr<Engine::Material> SolidMaterial(const Color& color)
{
    static std::map<std::tuple<float, float, float, float>, std::shared_ptr<Engine::Material>> cache;
    auto& slot = cache[{color.r, color.g, color.b, color.a}];
    if (!slot)
        slot = std::make_shared<Engine::Material>(Engine::ShaderKind::Lit, color, "Solid");
    return slot;
}

// ---- Ships and attachments

namespace
{
bool g_enabled = true;
} // namespace

void SetEnabled(bool enabled) noexcept
{
    g_enabled = enabled;
}

bool IsEnabled() noexcept
{
    return g_enabled;
}

void DressHull(GameObject& hullRoot)
{
    if (!IsEnabled())
        return;
    const auto* box = hullRoot.GetComponent<Engine::BoxCollider>();
    const Vector3 size = box ? box->Size() : Vector3(1.0f, 0.5f, 2.0f);
    const Part parts[] = {
        {HullShape(size), Palette::Neutral, true, Vector3(0.0f)},
        {BoxShape({size.x * 0.7f, 0.06f, size.z * 0.55f}),
         Palette::Wood,
         false,
         {0.0f, size.y * 0.5f + 0.03f, -size.z * 0.08f},
         Engine::IdentityRotation,
         true},
        {BoxShape({size.x * 0.4f, size.y * 0.5f, size.z * 0.2f}),
         Palette::Steel,
         false,
         {0.0f, size.y * 0.75f, -size.z * 0.3f},
         Engine::IdentityRotation,
         true},
    };
    AddMerged(hullRoot, HULL_VISUAL, parts, SideMaterial()); // hull, deck and cabin

    ChangedColors& colors = AddSideColors(hullRoot, SideMaterial(), Palette::Neutral);
    if (auto* ship = hullRoot.GetComponent<Ship>())
        ship->SetShipColors(&colors);

    if (Engine::Transform* explosion = hullRoot.GetTransform().Find("Explosion"))
        DressEffect(explosion->GetGameObject(), ExplosionSettings());
    hullRoot.AddComponent<ShipLandingSplashesEffect>().splashEffectTemplate =
        Engine::Templates::Load(LANDING_SPLASH);
    AddWake(hullRoot, size);
    if (auto* health = hullRoot.GetComponent<Health>())
    {
        AddHealthBar(hullRoot, *health, size.y + 0.9f, size.z);
        auto& numbers = hullRoot.AddComponent<FloatingDamageNumbers>();
        numbers.numberTemplate = Engine::Templates::Load(DAMAGE_NUMBER);
        numbers.health = health;
    }
    if (auto* ship = hullRoot.GetComponent<Ship>())
        AddEnergyCostLabel(*ship);
}

void DressSaw(GameObject& root)
{
    if (!IsEnabled())
        return;
    AddMesh(root, "Mount", BoxShape({0.22f, 0.16f, 0.4f}), SideMaterial(), {0.0f, 0.0f, 0.2f});
    // The Saw turns its "Blade" child about z: the disc stands in the xy plane under it.
    Engine::Transform* blade = root.GetTransform().Find("Blade");
    GameObject& holder = blade ? blade->GetGameObject() : root;
    AddMesh(holder, "BladeMesh", SawShape(0.28f, 14, 0.07f, 0.04f), SolidMaterial(Palette::Steel),
            Vector3(0.0f), kAlongZ);
}

void DressCannon(GameObject& root)
{
    if (!IsEnabled())
        return;
    Engine::Transform* muzzle = root.GetTransform().Find("LaunchPoint");
    const Vector3 end = muzzle ? muzzle->LocalPosition() : Vector3(0.0f, 0.15f, 0.4f);
    const float length = std::max(0.2f, end.z + 0.1f);
    const Part parts[] = {
        {CylinderShape(0.2f, 0.16f, 10), Palette::Neutral, true, Vector3(0.0f), Engine::IdentityRotation,
         true},
        {CylinderShape(0.07f, length, 10),
         Palette::Metal,
         false,
         {0.0f, end.y, end.z - 0.5f * length},
         kAlongZ},
    };
    AddMerged(root, "Gun", parts, SideMaterial()); // base and barrel
}

void DressHarpoonLauncher(GameObject& root)
{
    if (!IsEnabled())
        return;
    Engine::Transform* muzzle = root.GetTransform().Find("LaunchPoint");
    const Vector3 end = muzzle ? muzzle->LocalPosition() : Vector3(0.0f, 0.2f, 0.35f);
    const Part parts[] = {
        {BoxShape({0.3f, 0.14f, 0.3f}), Palette::Neutral, true, Vector3(0.0f), Engine::IdentityRotation,
         true},
        {BoxShape({0.08f, 0.08f, end.z + 0.1f}), Palette::Metal, false, {0.0f, end.y, 0.5f * (end.z - 0.1f)}},
    };
    AddMerged(root, "Launcher", parts, SideMaterial()); // base and rail
    // The rope reel turns slowly, a sign that the launcher is live.
    auto& reel = AddMesh(root, "Reel", CylinderShape(0.09f, 0.18f, 10), SolidMaterial(Palette::Rope),
                         {0.0f, end.y, -0.08f}, Engine::EulerDegrees(0.0f, 0.0f, 90.0f));
    auto& spin = reel.GetGameObject().AddComponent<AlwaysRotate>();
    spin.axis = AlwaysRotate::Y;
    spin.rotationSpeed = 60.0f;
}

void DressBumper(GameObject& root)
{
    if (!IsEnabled())
        return;
    const Part parts[] = {
        {BoxShape({0.9f, 0.3f, 0.2f}), Palette::Rubber, false, {0.0f, 0.0f, 0.65f}},
        {BoxShape({0.5f, 0.14f, 0.5f}), Palette::Neutral, true, {0.0f, 0.0f, 0.3f}},
    };
    AddMerged(root, "Bumper", parts, SideMaterial()); // ram and arms
}

// ---- Bomb and projectiles

namespace
{
// The ring and the pointer follow the bomb from outside it, so that they stay upright.
void AddBombMarker(Bomb& bomb)
{
    GameObject& root = GameObject::Create("BombMarker");
    auto material =
        std::make_shared<Engine::Material>(Engine::ShaderKind::Unlit, Palette::BombNeutral, "BombMarker");
    GameObject& ring = Child(root, "Ring");
    AddMesh(ring, "Band", CylinderShape(1.05f, 0.03f, 32), material, Vector3(0.0f));
    AddMesh(ring, "Hole", CylinderShape(0.8f, 0.05f, 32), SolidMaterial(Palette::Sea), Vector3(0.0f));
    GameObject& pointer = Child(root, "Pointer");
    // A diamond: a box stood on its corner.
    AddMesh(pointer, "Diamond", BoxShape({0.45f, 0.45f, 0.45f}), material, Vector3(0.0f),
            Engine::EulerDegrees(45.0f, 0.0f, 45.0f));
    auto& marker = root.AddComponent<BombMarker>();
    marker.bomb = &bomb;
    marker.ring = &ring;
    marker.pointer = &pointer;
    marker.material = std::move(material);
}
} // namespace

void DressBomb(GameObject& bombRoot)
{
    if (!IsEnabled())
        return;
    AddMesh(bombRoot, "Shell", SphereShape(0.5f, 2), BombMaterial(), Vector3(0.0f));
    AddMesh(bombRoot, "Band", CylinderShape(0.52f, 0.12f, 16), SolidMaterial(Palette::Rubber), Vector3(0.0f));
    AddMesh(bombRoot, "Fuse", CylinderShape(0.06f, 0.3f, 8), SolidMaterial(Palette::Rope),
            {0.0f, 0.6f, 0.0f});
    ChangedColors& colors = AddSideColors(bombRoot, BombMaterial(), Palette::BombNeutral);
    if (auto* bomb = bombRoot.GetComponent<Bomb>())
        AddBombMarker(*bomb);
    if (auto* bomb = bombRoot.GetComponent<Bomb>())
    {
        Engine::Ref<ChangedColors> ref = &colors;
        bomb->onSideShown = [ref](int32_t side)
        {
            if (ChangedColors* c = ref.Get())
                side == PlayerId::Neutral ? c->ShowNeutralColor() : c->ShowPlayerColor();
        };
    }
}

void DressCannonball(GameObject& root)
{
    if (!IsEnabled())
        return;
    AddMesh(root, "Ball", SphereShape(0.12f, 1), SolidMaterial(Palette::Rubber), Vector3(0.0f));
    root.AddComponent<SeaWaterDropSplash>().particlesTemplate = Engine::Templates::Load(DROP_SPLASH);
}

void DressHarpoon(GameObject& root)
{
    if (!IsEnabled())
        return;
    AddMesh(root, "Shaft", BoxShape({0.05f, 0.05f, 0.5f}), SolidMaterial(Palette::Metal),
            {0.0f, 0.0f, -0.2f});
    AddMesh(root, "Tip", BoxShape({0.12f, 0.05f, 0.12f}), SolidMaterial(Palette::Steel), Vector3(0.0f),
            Engine::EulerDegrees(0.0f, 45.0f, 0.0f));
    if (auto* rope = root.GetComponent<Engine::LineRenderer>())
        rope->SetColor(Palette::Rope);
    root.AddComponent<SeaWaterDropSplash>().particlesTemplate = Engine::Templates::Load(DROP_SPLASH);
}

// ---- Scene dressing

namespace
{
// The strip's sides: a rope of white floats over the crests, so that a player sees where
// ships leave the sea.
void AddLaneEdges(GameObject& sea, float halfWidth, float halfLength)
{
    const auto rope = SolidMaterial(Color{1.0f, 1.0f, 1.0f, 0.7f});
    const auto floats = SolidMaterial(Color{0.97f, 0.97f, 0.95f, 1.0f});
    constexpr float SPACING = 2.0f;
    for (const float side : {-1.0f, 1.0f})
    {
        GameObject& edge = Child(sea, "LaneEdge", {side * halfWidth, 0.0f, 0.0f});
        AddMesh(edge, "Rope", BoxShape({0.08f, 0.04f, 2.0f * halfLength}), rope, {0.0f, 0.14f, 0.0f});
        const int count = static_cast<int>(2.0f * halfLength / SPACING);
        for (int i = 0; i <= count; ++i)
            AddMesh(edge, "Float", SphereShape(0.15f, 1), floats,
                    {0.0f, 0.12f, -halfLength + SPACING * static_cast<float>(i)});
    }
}
} // namespace

GameObject& AddSea(float halfWidth, float halfLength)
{
    if (!IsEnabled())
        return GameObject::Create("Sea");
    GameObject& sea = GameObject::Create(SEA);
    sea.SetLayer(4); // the engine's built-in "Water"
    const float sizeX = 2.0f * halfWidth + 60.0f;
    const float sizeZ = 2.0f * halfLength + 60.0f;
    auto water = std::make_shared<Engine::Material>(Engine::ShaderKind::Water, Palette::Sea, "Sea");
    water->SetFloat(Engine::Material::WaveHeight, 0.12f);
    water->SetColor(Engine::Material::CrestColor, {0.75f, 0.9f, 1.0f, 1.0f});
    // In tiles of 5 by 5 cells (7.5 units), so that the renderer leaves out the sea off screen:
    // the view shows a fifth of it in a landscape match.
    sea.AddComponent<Engine::MeshRenderer>(Engine::Primitives::PlaneGrid(sizeX, sizeZ,
                                                                         static_cast<int>(sizeX / 1.5f),
                                                                         static_cast<int>(sizeZ / 1.5f), 5),
                                           std::move(water));
    sea.AddComponent<SeaWaterSurface>();
    AddLaneEdges(sea, halfWidth, halfLength);
    return sea;
}

void DressDock(GameObject& dockRoot)
{
    if (!IsEnabled())
        return;
    float minX = 0.0f;
    float maxX = 0.0f;
    for (const Engine::Transform* slot : dockRoot.GetTransform().Children())
    {
        minX = std::min(minX, slot->LocalPosition().x);
        maxX = std::max(maxX, slot->LocalPosition().x);
    }
    const float length = maxX - minX + 3.0f;
    const float centre = 0.5f * (minX + maxX);
    AddMesh(dockRoot, "Pier", BoxShape({length, 0.3f, 1.2f}), SolidMaterial(Palette::Wood),
            {centre, 0.25f, -1.6f});
    for (int i = 0; i <= static_cast<int>(length / 2.0f); ++i)
        AddMesh(dockRoot, "Post", CylinderShape(0.12f, 1.4f, 8), SolidMaterial(Palette::Wood),
                {centre - 0.5f * length + 2.0f * static_cast<float>(i), -0.2f, -1.0f});
}

void DressFinishLine(GameObject& line, int32_t defendingSide, float halfWidth)
{
    if (!IsEnabled())
        return;
    const Color color = defendingSide == PlayerId::LocalPlayer ? Palette::Player
                        : defendingSide == PlayerId::Bot       ? Palette::Enemy
                                                               : Palette::Neutral;
    // Over the highest crest (the waves rise 0.12 at most): a line the waves never break.
    AddMesh(line, "Stripe", BoxShape({2.0f * halfWidth, 0.04f, 0.3f}), SolidMaterial(color.WithAlpha(0.75f)),
            {0.0f, 0.14f, 0.0f});
    const int buoys = std::max(2, static_cast<int>(halfWidth));
    for (int i = 0; i <= buoys; ++i)
    {
        const float x = -halfWidth + 2.0f * halfWidth * static_cast<float>(i) / static_cast<float>(buoys);
        AddMesh(line, "Buoy", SphereShape(0.25f, 1), SolidMaterial(color), {x, 0.1f, 0.0f});
    }
}

// ---- Effects

Engine::ParticleSettings SplashSettings()
{
    return Burst(24, 1.5f, 3.5f, 0.5f, 0.9f, 0.25f, {0.85f, 0.95f, 1.0f, 0.9f}, 35.0f, 0.8f);
}

Engine::ParticleSettings ExplosionSettings()
{
    Engine::ParticleSettings s =
        Burst(50, 2.0f, 5.0f, 0.4f, 1.0f, 0.6f, {1.0f, 0.55f, 0.1f, 1.0f}, 180.0f, 0.2f);
    s.sizeAtEnd = 2.0f;
    s.colorAtEnd = Color{0.25f, 0.22f, 0.2f, 0.0f};
    return s;
}

void DressBombExplosion(GameObject& root)
{
    if (!IsEnabled())
        return;
    // A fireball that fills a good part of the strip, a white flash, then slow smoke.
    Engine::ParticleSettings fire =
        Burst(160, 3.0f, 11.0f, 0.6f, 1.6f, 1.1f, {1.0f, 0.6f, 0.12f, 1.0f}, 180.0f, 0.3f);
    fire.sizeAtEnd = 3.0f;
    fire.colorAtEnd = Color{0.3f, 0.22f, 0.18f, 0.0f};
    DressEffect(root, fire);
    GameObject& flash = Child(root, "Flash");
    Engine::ParticleSettings light =
        Burst(40, 12.0f, 20.0f, 0.15f, 0.35f, 1.6f, {1.0f, 1.0f, 0.85f, 1.0f}, 180.0f, 0.0f);
    flash.AddComponent<Engine::ParticleSystem>(light);
    GameObject& smoke = Child(root, "Smoke");
    Engine::ParticleSettings cloud =
        Burst(60, 0.8f, 2.5f, 2.0f, 3.5f, 1.4f, {0.35f, 0.33f, 0.32f, 0.8f}, 60.0f, -0.05f);
    cloud.sizeAtEnd = 3.5f;
    smoke.GetTransform().SetLocalRotation(
        Engine::LookRotation(Engine::Vectors::Up, Engine::Vectors::Forward));
    smoke.AddComponent<Engine::ParticleSystem>(cloud);
}

Engine::ParticleSettings MuzzleFlashSettings()
{
    return Burst(10, 1.5f, 3.0f, 0.1f, 0.25f, 0.25f, {1.0f, 0.9f, 0.55f, 1.0f}, 20.0f, 0.0f);
}

Engine::ParticleSettings ImpactSettings()
{
    return Burst(14, 1.5f, 3.0f, 0.2f, 0.5f, 0.18f, {0.95f, 0.85f, 0.6f, 1.0f}, 180.0f, 0.5f);
}

Engine::ParticleSettings WakeSettings()
{
    Engine::ParticleSettings s;
    s.looping = true;
    s.playOnAwake = false;
    s.rateOverTime = 18.0f;
    s.speedMin = 0.3f;
    s.speedMax = 0.8f;
    s.lifetimeMin = 0.6f;
    s.lifetimeMax = 1.0f;
    s.sizeMin = 0.15f;
    s.sizeMax = 0.3f;
    s.sizeAtEnd = 2.0f;
    s.colorAtStart = {0.95f, 0.98f, 1.0f, 0.8f};
    s.colorAtEnd = s.colorAtStart.WithAlpha(0.0f);
    s.coneAngle = 40.0f;
    s.shapeRadius = 0.2f;
    s.maxParticles = 60;
    return s;
}

void DressEffect(GameObject& effectRoot, const Engine::ParticleSettings& settings)
{
    if (auto* particles = effectRoot.GetComponent<Engine::ParticleSystem>())
        particles->MutableSettings() = settings;
    else
        effectRoot.AddComponent<Engine::ParticleSystem>(settings);
}

// ---- Interface

MatchHud BuildMatchHud(PlayerEnergy& localEnergy, std::shared_ptr<const SimulationConfig> config,
                       const Vector3& messagePosition)
{
    if (!IsEnabled())
        return {};
    MatchHud hud;
    GameObject& root = GameObject::Create("MatchHud");
    root.AddComponent<Engine::RectTransform>();
    auto& canvas = root.AddComponent<Engine::Canvas>();
    canvas.SetSortOrder(10);
    root.AddComponent<HudScale>();
    hud.canvas = &canvas;

    GameObject& panelObject = Child(InterfaceLook::AddSafeArea(root), "EnergyPanel");
    panelObject.AddComponent<Engine::RectTransform>().SetFixed({0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 40.0f},
                                                               {400.0f, 50.0f});
    InterfaceLook::Panel(panelObject);
    GameObject& bars = Child(panelObject, "Bars");
    auto& barsRect = bars.AddComponent<Engine::RectTransform>();
    barsRect.Stretch();
    auto& panel = panelObject.AddComponent<GameplayEnergyPanel>();
    panel.barsContainer = &barsRect;
    panel.singleBarTemplate = Engine::Templates::Load(ENERGY_BAR);
    panel.energySignTemplate = Engine::Templates::Load(ENERGY_SIGN);
    panel.config = std::move(config);
    panel.playerEnergy = &localEnergy;
    panel.cellSpacing = 36.0f;
    hud.energyPanel = &panel;

    GameObject& messages = GameObject::Create("NotEnoughEnergyMessages");
    messages.GetTransform().SetPosition(messagePosition);
    messages.AddComponent<NotEnoughEnergyMessages>().messageTemplate =
        Engine::Templates::Load(NOT_ENOUGH_ENERGY_MESSAGE);
    return hud;
}

void DressResultPanel(ResultScreenPanel& panel, std::function<void()> onRestart, MatchStatistics* statistics)
{
    // Built headless too: the restart button is how a headless run gets back to the lobby.
    GameObject* visuals = panel.visuals.Get();
    if (!visuals)
        return;
    visuals->AddComponent<Engine::RectTransform>();
    visuals->AddComponent<Engine::Canvas>().SetSortOrder(50);
    // Upright, the whole panel (560 units) still fits the screen's width.
    auto& scale = visuals->AddComponent<HudScale>();
    scale.portraitSpan = RESULT_PANEL_SPAN;
    scale.portraitFill = 0.98f;
    GameObject& shade = Child(*visuals, "Shade");
    shade.AddComponent<Engine::RectTransform>().Stretch();
    shade.AddComponent<Engine::Image>().SetColor({0.0f, 0.02f, 0.06f, 0.55f});
    shade.GetTransform().SetAsFirstSibling();
    // Titles and the button keep clear of a notch, over a panel of the interface's look.
    GameObject& safeArea = InterfaceLook::AddSafeArea(*visuals);
    GameObject& backdrop = Child(safeArea, "Backdrop");
    backdrop.AddComponent<Engine::RectTransform>().SetFixed({0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 10.0f},
                                                            {560.0f, 300.0f});
    InterfaceLook::Panel(backdrop);
    for (GameObject* result : {panel.victoryVisuals.Get(), panel.defeatVisuals.Get()})
        if (result)
            result->GetTransform().SetParent(&safeArea.GetTransform(), false);
    if (GameObject* victory = panel.victoryVisuals.Get())
        AddResultTitle(*victory, MatchTexts::VICTORY, {1.0f, 0.85f, 0.2f, 1.0f});
    if (GameObject* defeat = panel.defeatVisuals.Get())
        AddResultTitle(*defeat, MatchTexts::DEFEAT, {0.9f, 0.3f, 0.25f, 1.0f});
    if (statistics)
        AddResultStatistics(safeArea, *statistics);
    Engine::Button& restart = AddButton(safeArea, "RestartButton", MatchTexts::RESTART, {0.0f, -100.0f});
    if (onRestart)
        restart.onClick.AddListener(std::move(onRestart));
}

// ---- Templates

void RegisterTemplates()
{
    Engine::Templates::Register(LANDING_SPLASH, [](GameObject& root) { BuildSplash(root, true); });
    Engine::Templates::Register(DROP_SPLASH, [](GameObject& root) { BuildSplash(root, false); });
    Engine::Templates::Register(
        DAMAGE_NUMBER,
        [](GameObject& root) {
            BuildFloatingText(root, "0", 26.0f, {1.0f, 0.35f, 0.25f, 1.0f}, 1.2f, 0.9f);
        });
    Engine::Templates::Register(NOT_ENOUGH_ENERGY_MESSAGE,
                                [](GameObject& root)
                                {
                                    BuildFloatingText(root, MatchTexts::NOT_ENOUGH_ENERGY, 30.0f,
                                                      {1.0f, 0.85f, 0.2f, 1.0f}, 1.5f, 1.2f);
                                    LocalizeFirstText(root, MatchTexts::NOT_ENOUGH_ENERGY);
                                });
    // Its text is set by whoever shows it (DragFeedback).
    Engine::Templates::Register(REFUSAL_MESSAGE,
                                [](GameObject& root) {
                                    BuildFloatingText(root, "", 28.0f, {1.0f, 0.95f, 0.9f, 1.0f}, 1.2f, 1.2f);
                                });
    Engine::Templates::Register(ENERGY_BAR, BuildEnergyBar);
    Engine::Templates::Register(ENERGY_SIGN, BuildEnergySign);
    // The floating texts' sizes get their glyph atlases, with the digits, now rather than at a
    // match's first damage number (a new atlas is a texture and a glyph table).
    if (IsEnabled())
        for (const float size : {26.0f, 28.0f, 30.0f})
            WarmGlyphs(size, U"0123456789");
}

} // namespace Game::Visuals
