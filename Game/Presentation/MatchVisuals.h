#pragma once
// The look of the match: procedural low-poly meshes, side colours, water, particle effects
// and the interface over the sea, added to objects that the match's templates and scenes
// build. Each Dress function only adds renderers and presentation components; the match's
// own components are left as they are.
//
// Sections: palette and materials / ships and attachments / bomb and projectiles / scene
// dressing (sea, docks, finish lines) / effects / interface (HUD, result panel) / templates.

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"
#include "Engine/Render/ParticleSystem.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Engine
{
class Material;
class Canvas;
} // namespace Engine

namespace Game
{
class ChangedColors;
class GameplayEnergyPanel;
class MatchStatistics;
class PlayerEnergy;
class ResultScreenPanel;
struct SimulationConfig;
} // namespace Game

namespace Game::Visuals
{

// ---- Template paths registered by RegisterTemplates.
inline constexpr const char* LANDING_SPLASH = "Presentation/Effects/LandingSplash";
inline constexpr const char* DROP_SPLASH = "Presentation/Effects/DropSplash";
inline constexpr const char* DAMAGE_NUMBER = "Presentation/UI/DamageNumber";
inline constexpr const char* NOT_ENOUGH_ENERGY_MESSAGE = "Presentation/UI/NotEnoughEnergyMessage";
inline constexpr const char* ENERGY_BAR = "Presentation/UI/EnergyBar";
inline constexpr const char* ENERGY_SIGN = "Presentation/UI/EnergySign";

// Names of the children the dressing adds (tests and the screenshot look them up).
inline constexpr const char* HULL_VISUAL = "HullVisual";
inline constexpr const char* HEALTH_BAR = "HealthBar";
inline constexpr const char* WAKE = "Wake";
inline constexpr const char* SEA = "Sea";

// Off: the dressing functions leave objects as they are, and the HUD and the match's sounds are
// not built. Headless runs turn it off; nothing of the match's rules depends on the picture or
// the sound.
void SetEnabled(bool enabled) noexcept;
[[nodiscard]] bool IsEnabled() noexcept;

// ---- Palette and materials
struct Palette
{
    static constexpr Engine::Color Player{0.16f, 0.42f, 0.92f, 1.0f};
    static constexpr Engine::Color Enemy{0.88f, 0.18f, 0.16f, 1.0f};
    static constexpr Engine::Color Neutral{0.62f, 0.62f, 0.64f, 1.0f};
    static constexpr Engine::Color BombNeutral{0.98f, 0.80f, 0.15f, 1.0f};
    static constexpr Engine::Color Sea{0.05f, 0.38f, 0.60f, 1.0f};
    static constexpr Engine::Color Sky{0.55f, 0.75f, 0.92f, 1.0f};
    static constexpr Engine::Color Wood{0.55f, 0.36f, 0.20f, 1.0f};
    static constexpr Engine::Color Metal{0.35f, 0.37f, 0.40f, 1.0f};
    static constexpr Engine::Color Steel{0.78f, 0.80f, 0.84f, 1.0f};
    static constexpr Engine::Color Rubber{0.12f, 0.12f, 0.13f, 1.0f};
    static constexpr Engine::Color Rope{0.70f, 0.58f, 0.38f, 1.0f};
    static constexpr Engine::Color Label{1.0f, 1.0f, 1.0f, 1.0f};
};

// The shared material that side colouring replaces on ships and attachments.
[[nodiscard]] const std::shared_ptr<Engine::Material>& SideMaterial();
// The bomb's own side material (neutral yellow instead of grey).
[[nodiscard]] const std::shared_ptr<Engine::Material>& BombMaterial();
// A shared lit material of one colour (cached by colour).
[[nodiscard]] std::shared_ptr<Engine::Material> SolidMaterial(const Engine::Color& color);

// ---- Ships and attachments
// Hull mesh sized from the hull's box collider, side colouring (registered with the Ship),
// landing splash, wake foam, health bar and floating damage numbers.
void DressHull(Engine::GameObject& hullRoot);
void DressSaw(Engine::GameObject& root);
void DressCannon(Engine::GameObject& root);
void DressHarpoonLauncher(Engine::GameObject& root);
void DressBumper(Engine::GameObject& root);

// ---- Bomb and projectiles
// The bomb follows its side through Bomb::onSideShown.
void DressBomb(Engine::GameObject& bombRoot);
void DressCannonball(Engine::GameObject& root);
// The rope is the harpoon's LineRenderer, coloured here.
void DressHarpoon(Engine::GameObject& root);

// ---- Scene dressing
// The animated water plane at y = 0 with its SeaWaterSurface, covering the strip and beyond.
Engine::GameObject& AddSea(float halfWidth, float halfLength);
// A pier under a dock's slots (its children).
void DressDock(Engine::GameObject& dockRoot);
// Buoys across the strip on a finish line, in the colour of the side that defends it.
void DressFinishLine(Engine::GameObject& line, int32_t defendingSide, float halfWidth);

// ---- Effects (particle settings for the match's effect templates and the splashes)
[[nodiscard]] Engine::ParticleSettings SplashSettings();
[[nodiscard]] Engine::ParticleSettings ExplosionSettings();
[[nodiscard]] Engine::ParticleSettings MuzzleFlashSettings();
// The end of the match: the bomb's explosion, seen across the whole strip.
void DressBombExplosion(Engine::GameObject& root);
[[nodiscard]] Engine::ParticleSettings ImpactSettings();
[[nodiscard]] Engine::ParticleSettings WakeSettings();
// Replaces the effect's particle settings with `settings` (keeps its component).
void DressEffect(Engine::GameObject& effectRoot, const Engine::ParticleSettings& settings);

// ---- Interface
struct MatchHud
{
    Engine::Ref<Engine::Canvas> canvas;
    Engine::Ref<GameplayEnergyPanel> energyPanel;
};
// The local player's HUD: the energy panel along the bottom and the not-enough-energy
// messages, shown at `messagePosition` in the world.
MatchHud BuildMatchHud(PlayerEnergy& localEnergy, std::shared_ptr<const SimulationConfig> config,
                       const Engine::Vector3& messagePosition);
// Victory and defeat texts and a restart button on the result panel's objects.
// With `statistics`, the panel also tells the match's time and the ships launched and sunk.
void DressResultPanel(ResultScreenPanel& panel, std::function<void()> onRestart,
                      MatchStatistics* statistics = nullptr);

// ---- Templates
// Registers the splash, number, message and energy-panel templates; safe to call again.
void RegisterTemplates();

} // namespace Game::Visuals
