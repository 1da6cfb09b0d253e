/*
 * Turns bare game objects into the bomb, the two projectiles and the one-shot effects, and adds
 * weapons to attachment templates that already exist. Register stores one builder per path, and a
 * builder adds its components to the root it is given. Templates that refer to others, such as the
 * bomb to its explosion, look them up by path when they are built. ArmAttachments wraps existing
 * builders, so the ship templates have to be registered before it runs.
 */
#include "Game/Content/MatchTemplates.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/LineRenderer.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scenes/Templates.h"
#include "Game/Content/ShipTemplates.h"
#include "Game/Match/Bomb.h"
#include "Game/Match/Bumper.h"
#include "Game/Match/Cannonball.h"
#include "Game/Match/CustomGravity.h"
#include "Game/Match/DestroyIfTooFar.h"
#include "Game/Match/DestroyUnderWater.h"
#include "Game/Match/FloatingObject.h"
#include "Game/Match/GameLayers.h"
#include "Game/Match/HarpoonProjectile.h"
#include "Game/Match/HarpoonShooter.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/Saw.h"
#include "Game/Match/Shooter.h"
#include "Game/Presentation/MatchVisuals.h"

namespace Game::MatchTemplates
{
namespace
{
using Engine::GameObject;
using Engine::Vector3;

// Gravity and floating act on one shared body, and floating also gets the gravity component, so
// the body is created first and floating last of the three.
void BuildBomb(GameObject& root)
{
    root.SetLayer(GameLayers::Bomb);
    auto& body = root.AddComponent<Engine::Rigidbody>();
    body.SetMass(0.1f);
    body.SetAngularDrag(1.0f);
    root.AddComponent<Engine::SphereCollider>(0.5f);
    root.AddComponent<PlayerId>();
    auto& gravity = root.AddComponent<CustomGravity>();
    gravity.SetBody(&body);
    auto& floating = root.AddComponent<FloatingObject>();
    floating.SetBody(&body);
    floating.SetGravity(&gravity);
    floating.SetArchimedesDelta(0.6f);
    floating.SetDrags(2.0f, 0.1f);
    auto& bomb = root.AddComponent<Bomb>();
    // In tow it rides on the tower's centre line without weighing on the bow, where its drag
    // slows the tower (about a third for a skiff) without turning it: the other side can catch
    // up and fight for it, and the tower still carries it level and straight.
    bomb.massInTow = 0.3f;
    bomb.dragInTow = 45.0f;
    bomb.towOnCentreLine = true;
    bomb.weighsInTow = false;
    // The path is looked up whenever a bomb is built, so the explosion must be registered by then,
    // not necessarily before the bomb's own template.
    bomb.explosionEffectTemplate = Engine::Templates::Load(EXPLOSION);
    Visuals::DressBomb(root);
}

// The sea limits and the damage are copies taken at registration, so a changed config has no
// effect here until Register runs again.
void BuildCannonball(GameObject& root, const SimulationSeaConfig& sea, float damage)
{
    root.SetLayer(GameLayers::Projectile);
    auto& body = root.AddComponent<Engine::Rigidbody>();
    // Launch speed is impulse divided by mass: doubling this to 0.4 would slow a shot of impulse
    // 1.6 from 8 to 4 units per second.
    body.SetMass(0.2f);
    root.AddComponent<Engine::SphereCollider>(0.12f);
    root.AddComponent<PlayerId>();
    auto& ball = root.AddComponent<Cannonball>();
    ball.damage = damage;
    ball.onHitEffectTemplate = Engine::Templates::Load(IMPACT);
    root.AddComponent<DestroyIfTooFar>(sea.MaxHorizontalDistance(), sea.MaxVerticalDistance());
    root.AddComponent<DestroyUnderWater>(1.0f);
    Visuals::DressCannonball(root);
}

void BuildHarpoon(GameObject& root, const SimulationSeaConfig& sea)
{
    root.SetLayer(GameLayers::Projectile);
    auto& body = root.AddComponent<Engine::Rigidbody>();
    body.SetMass(0.1f);
    // The body's own gravity is off and no CustomGravity is added, so nothing set up here pulls
    // the harpoon down.
    body.SetUseGravity(false);
    // A trigger tip: the harpoon strikes by script and must not shove the ships it joins.
    root.AddComponent<Engine::SphereCollider>(0.1f).SetTrigger(true);
    root.AddComponent<PlayerId>();
    auto& rope = root.AddComponent<Engine::LineRenderer>();
    rope.SetWidth(0.04f);
    auto& harpoon = root.AddComponent<HarpoonProjectile>();
    harpoon.rope = &rope;
    root.AddComponent<DestroyIfTooFar>(sea.MaxHorizontalDistance(), sea.MaxVerticalDistance());
    Visuals::DressHarpoon(root);
}

// One burst at time zero with no continuous rate is the sole source of particles, so `burst` is
// the whole count and the last one is gone after 0.8 seconds. Speeds spread from half to full: 4
// gives 2 to 4 units per second.
void BuildEffect(GameObject& root, int burst, float speed, Engine::Color color)
{
    Engine::ParticleSettings settings;
    settings.looping = false;
    settings.duration = 0.5f;
    settings.rateOverTime = 0.0f;
    settings.bursts = {{0.0f, burst}};
    settings.speedMin = speed * 0.5f;
    settings.speedMax = speed;
    settings.lifetimeMin = 0.3f;
    settings.lifetimeMax = 0.8f;
    settings.colorAtStart = color;
    settings.colorAtEnd = color.WithAlpha(0.0f);
    settings.coneAngle = 180.0f;
    root.AddComponent<Engine::ParticleSystem>(settings);
}

template <class Weapon> bool Has(GameObject& root)
{
    return root.GetComponent<Weapon>() != nullptr;
}

// The name is looked up below the attachment's root, so the child has to exist already; Wrap sees
// to that by running the base builder first.
Engine::Transform* Child(GameObject& root, const char* name)
{
    return root.GetTransform().Find(name);
}

void ArmSaw(GameObject& root, const WeaponTuning& w)
{
    if (Has<Saw>(root))
        return;
    auto& saw = root.AddComponent<Saw>();
    saw.damage = w.sawDamagePerSecond;
    saw.idleRotationSpeed = w.sawIdleSpeed;
    saw.damagingRotationSpeed = w.sawCuttingSpeed;
    saw.rotatingBlade = Child(root, ShipTemplates::BLADE);
}

void ArmCannon(GameObject& root, const WeaponTuning& w)
{
    if (Has<Shooter>(root))
        return;
    // Because of the guard above, a second wrap leaves the first tuning in force: an interval of
    // 1.4 from the first call stays even if the second brings 1.0.
    auto& cannon = root.AddComponent<Shooter>();
    cannon.projectileTemplate = Engine::Templates::Load(CANNONBALL);
    cannon.onFireEffectTemplate = Engine::Templates::Load(MUZZLE_FLASH);
    cannon.launchPoint = Child(root, ShipTemplates::LAUNCH_POINT);
    cannon.shootingInterval = w.cannonInterval;
    cannon.initialDelay = w.cannonInitialDelay;
    cannon.shootingForce = w.cannonForce;
}

void ArmHarpoonLauncher(GameObject& root, const WeaponTuning& w)
{
    if (Has<HarpoonShooter>(root))
        return;
    auto& launcher = root.AddComponent<HarpoonShooter>();
    launcher.harpoonTemplate = Engine::Templates::Load(HARPOON);
    launcher.launchPoint = Child(root, ShipTemplates::LAUNCH_POINT);
    launcher.shootingInterval = w.harpoonInterval;
    launcher.initialDelay = w.harpoonInitialDelay;
    launcher.maxShootingDistance = w.harpoonRange;
}

void ArmBumper(GameObject& root, const WeaponTuning& w)
{
    if (Has<Bumper>(root))
        return;
    auto& bumper = root.AddComponent<Bumper>();
    bumper.damage = w.bumperDamage;
    bumper.impulse = w.bumperImpulse;
    bumper.kickback = w.bumperKickback;
    bumper.reloadTime = w.bumperReload;
}

// Re-registers `path` as its current builder followed by `arm`.
void Wrap(const char* path, void (*arm)(GameObject&, const WeaponTuning&), const WeaponTuning& weapons)
{
    // A path that yields an empty template is skipped silently, so wrapping too early leaves the
    // attachment unarmed.
    const Engine::Template current = Engine::Templates::Load(path);
    if (!current)
        return;
    // A copy: re-registering replaces the builder the template points to.
    Engine::TemplateBuilder base = current.Builder();
    // The lambda owns copies of the builder, the function pointer and the tuning, because it runs
    // after Wrap has returned and its references may be gone.
    Engine::Templates::Register(path,
                                [base, arm, weapons](GameObject& root)
                                {
                                    // The base goes first: the arm step searches for children and
                                    // weapons that it has made.
                                    base(root);
                                    arm(root, weapons);
                                });
}
} // namespace

void Register(const SimulationSeaConfig& sea, const WeaponTuning& weapons)
{
    Engine::Templates::Register(EXPLOSION,
                                [](GameObject& root)
                                {
                                    BuildEffect(root, 40, 4.0f, {1.0f, 0.5f, 0.1f, 1.0f});
                                    Visuals::DressBombExplosion(root);
                                });
    Engine::Templates::Register(MUZZLE_FLASH,
                                [](GameObject& root) {
                                    BuildEffect(root, 8, 2.0f, {1.0f, 0.9f, 0.6f, 1.0f});
                                });
    Engine::Templates::Register(IMPACT,
                                [](GameObject& root) {
                                    BuildEffect(root, 12, 2.5f, {0.9f, 0.9f, 0.9f, 1.0f});
                                });
    Engine::Templates::Register(BOMB, BuildBomb);
    // Only the ball's damage is taken from the tuning here; the other values reach the weapons
    // through ArmAttachments.
    Engine::Templates::Register(CANNONBALL, [sea, damage = weapons.cannonballDamage](GameObject& root)
                                { BuildCannonball(root, sea, damage); });
    Engine::Templates::Register(HARPOON, [sea](GameObject& root) { BuildHarpoon(root, sea); });
}

void ArmAttachments(const WeaponTuning& weapons)
{
    // A second call puts another layer around each builder, whose arm step then returns at its
    // guard.
    Wrap(ShipTemplates::SAW, ArmSaw, weapons);
    Wrap(ShipTemplates::CANNON, ArmCannon, weapons);
    Wrap(ShipTemplates::HARPOON_LAUNCHER, ArmHarpoonLauncher, weapons);
    Wrap(ShipTemplates::BUMPER, ArmBumper, weapons);
}

} // namespace Game::MatchTemplates
