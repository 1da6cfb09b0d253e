// Splashes, waves, the water surface, shakes and constant rotation.
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scenes/Templates.h"
#include "Game/Match/InterfaceLinking.h"
#include "Game/Match/Passive.h"
#include "Game/Presentation/AlwaysRotate.h"
#include "Game/Presentation/MatchVisuals.h"
#include "Game/Presentation/SeaWaterDropSplash.h"
#include "Game/Presentation/SeaWaterSurface.h"
#include "Game/Presentation/ShipLandingSplashesEffect.h"
#include "Game/Presentation/TransformShake.h"
#include "Game/Presentation/WaterWavesEffect.h"
#include "tests/Game/Presentation/PresentationFixture.h"

#include <glm/geometric.hpp>

using namespace Engine;

namespace
{

// Gives each test a sea whose surface is at height 0.5 and a parent for effects, reached through
// InterfaceLinking. Splashes become children of that parent, so the tests count its children.
class WaterEffectsTest : public Testing::PresentationTest
{
protected:
    WaterEffectsTest()
    {
        Game::Visuals::RegisterTemplates();
        m_sea = &GameObject::Create("Sea").AddComponent<Game::SeaWaterSurface>();
        m_sea->GetTransform().SetPosition({0.0f, 0.5f, 0.0f});
        auto& linking = GameObject::Create("Linking").AddComponent<Game::InterfaceLinking>();
        m_effects = &GameObject::Create("Effects").GetTransform();
        linking.effects = m_effects;
    }
    // Runs no frame, so the height given here is the first one the splash component sees.
    GameObject& MakeDrop(float y)
    {
        GameObject& drop = GameObject::Create("Drop");
        drop.GetTransform().SetPosition({2.0f, y, 3.0f});
        drop.AddComponent<Game::SeaWaterDropSplash>().particlesTemplate =
            Templates::Load(Game::Visuals::DROP_SPLASH);
        return drop;
    }
    // One frame per move: the component sees the end height and nothing of the way there.
    void MoveTo(GameObject& object, float y)
    {
        object.GetTransform().SetPosition({2.0f, y, 3.0f});
        RunFrames();
    }
    // Owned by the world, not by the fixture: after a test destroys the sea, this pointer must not
    // be used.
    Game::SeaWaterSurface* m_sea;
    Transform* m_effects;
};

TEST_F(WaterEffectsTest, SurfaceIsTrackedAndItsLevelIsItsHeight)
{
    EXPECT_EQ(Game::ObjectTracker::GetAny<Game::SeaWaterSurface>(), m_sea);
    EXPECT_FLOAT_EQ(m_sea->GetWaterSurfaceLevel(), 0.5f);
}

TEST_F(WaterEffectsTest, DropSplashesOncePerEntry)
{
    GameObject& drop = MakeDrop(3.0f);
    RunFrames();
    MoveTo(drop, 0.45f); // in the band around the level: no change yet
    EXPECT_EQ(m_effects->ChildCount(), 0);
    // This is 0.15 under the level of 0.5 and counts as entering, while 0.45 was only 0.05 under
    // it and did not.
    MoveTo(drop, 0.35f);
    ASSERT_EQ(m_effects->ChildCount(), 1);
    const Transform& splash = m_effects->GetChild(0);
    // The splash sits 0.01 above the water level, not at the drop's own height of 0.35, but takes
    // over its x.
    EXPECT_FLOAT_EQ(splash.Position().y, 0.51f);
    EXPECT_FLOAT_EQ(splash.Position().x, 2.0f);
    EXPECT_NEAR(glm::dot(splash.Forward(), Vectors::Up), 1.0f, 1e-5f);
    // At 0.55 the drop is above the level but still within the band, so it has not left the water
    // and the following 0.45 is no new entry.
    for (float y : {-1.0f, -3.0f, 0.55f, 0.45f}) // stays in or within the band
        MoveTo(drop, y);
    EXPECT_EQ(m_effects->ChildCount(), 1);
    MoveTo(drop, 0.7f); // left the water
    EXPECT_EQ(m_effects->ChildCount(), 1);
    // Having been at 0.7, clear of the band, the drop can splash again. The first splash is still
    // there, hence two.
    MoveTo(drop, 0.35f);
    EXPECT_EQ(m_effects->ChildCount(), 2);
    // Counted from the second splash, so both are past their 5 seconds.
    RunSeconds(5.1);
    EXPECT_EQ(m_effects->ChildCount(), 0); // splashes go after 5 seconds
}

TEST_F(WaterEffectsTest, DropBornUnderWaterDoesNotSplash)
{
    // The drop is already 2.5 under the surface at its first frame, so there is no passage from
    // above to splash for.
    MakeDrop(-2.0f);
    RunFrames(3);
    EXPECT_EQ(m_effects->ChildCount(), 0);
}

TEST_F(WaterEffectsTest, LandingSplashesOnceThenRemovesItself)
{
    GameObject& ship = GameObject::Create("Ship");
    auto& passive = ship.AddComponent<Game::Passive>(true);
    ship.GetTransform().SetPosition({1.0f, 0.0f, -4.0f});
    auto& landing = ship.AddComponent<Game::ShipLandingSplashesEffect>();
    landing.splashEffectTemplate = Templates::Load(Game::Visuals::LANDING_SPLASH);
    // A Ref turns false once its component is destroyed, which a plain pointer could not tell.
    // That is how the removal is checked at the end while the ship itself lives on.
    Ref<Game::ShipLandingSplashesEffect> effect = &landing;
    RunFrames(3);
    EXPECT_EQ(m_effects->ChildCount(), 0); // docked ships never splash
    passive.IsPassive = false;
    // Three frames and still one child: the effect does not repeat. The splash lies 0.03 above the
    // water level, though the ship is at height 0.
    RunFrames(3);
    ASSERT_EQ(m_effects->ChildCount(), 1);
    EXPECT_FLOAT_EQ(m_effects->GetChild(0).Position().y, 0.53f);
    EXPECT_FALSE(effect);
}

TEST_F(WaterEffectsTest, WavesPlayOnlyNearTheWaterLineAndStayOnTheSurface)
{
    GameObject& ship = GameObject::Create("Ship");
    GameObject& wake = GameObject::Create("Wake", &ship.GetTransform());
    ParticleSettings settings = Game::Visuals::WakeSettings();
    auto& foam = wake.AddComponent<ParticleSystem>(settings);
    auto& waves = ship.AddComponent<Game::WaterWavesEffect>();
    waves.particleSystem = &foam;
    // With the level at 0.5 the waves play from 0.5 - 0.5 = 0.0 up to 0.5 + 1.0 = 1.5. The heights
    // below try both outer sides, and the last one checks that the waves start again after having
    // stopped.
    waves.maxAboveWater = 1.0f;
    waves.minBelowWater = 0.5f;
    struct Case
    {
        float y;
        bool playing;
    };
    for (Case c :
         {Case{3.0f, false}, Case{1.4f, true}, Case{0.1f, true}, Case{-0.1f, false}, Case{0.5f, true}})
    {
        ship.GetTransform().SetPosition({4.0f, c.y, 1.0f});
        RunFrames();
        EXPECT_EQ(foam.IsPlaying(), c.playing) << "at " << c.y;
        // The wake is kept 0.05 above the level at each ship height, also while it is not playing,
        // and follows the ship sideways.
        EXPECT_FLOAT_EQ(wake.GetTransform().Position().y, 0.55f);
        EXPECT_FLOAT_EQ(wake.GetTransform().Position().x, 4.0f);
    }
}

TEST_F(WaterEffectsTest, WavesAreOffWithoutWater)
{
    // The frame lets the sea go completely before the wave effect is made, so the effect finds no
    // surface.
    Destroy(m_sea->GetGameObject());
    RunFrames();
    GameObject& ship = GameObject::Create("Ship");
    auto& foam = GameObject::Create("Wake", &ship.GetTransform()).AddComponent<ParticleSystem>();
    // Started by hand, so that its being off afterwards is the effect's doing.
    foam.Play();
    ship.AddComponent<Game::WaterWavesEffect>().particleSystem = &foam;
    RunFrames();
    EXPECT_FALSE(foam.IsPlaying());
    EXPECT_FLOAT_EQ(foam.GetTransform().Position().y, 0.0f);
}

TEST_F(WaterEffectsTest, ShakeEndsExactlyAtTheOrigin)
{
    // The target is a fresh child with a local position of zero, which is the place it has to come
    // back to.
    GameObject& holder = GameObject::Create("Holder");
    GameObject& target = GameObject::Create("Target", &holder.GetTransform());
    auto& shake = holder.AddComponent<Game::TransformShake>();
    shake.transformToShake = &target.GetTransform();
    shake.shakeDuration = 0.3f;
    shake.shakeAmplitude = 2.0f;
    shake.Shake();
    RunFrames();
    const Vector3 moved = target.GetTransform().LocalPosition();
    // The two axes are added up because one of them alone might hardly move in a given frame.
    EXPECT_GT(std::abs(moved.x) + std::abs(moved.y), 0.0f);
    EXPECT_FLOAT_EQ(moved.z, 0.0f); // z is off by default
    EXPECT_LE(std::abs(moved.x), 2.0f);
    // Twenty frames of 0.02 seconds are 0.4, longer than the shake's 0.3. The position is then
    // compared exactly: a small remainder would shift the target a little with each shake.
    RunFrames(20);
    EXPECT_FALSE(shake.IsShaking());
    EXPECT_EQ(target.GetTransform().LocalPosition(), Vectors::Zero);
}

TEST_F(WaterEffectsTest, ShakeOnAwakeStartsWhenEnabled)
{
    GameObject& object = GameObject::Create("Shaken");
    // Inactive before the component is added, so that shakeOnAwake can be set before the first
    // enable. No frame runs after the activation, so the whole default duration of one second is
    // left.
    object.SetActive(false);
    auto& shake = object.AddComponent<Game::TransformShake>();
    shake.shakeOnAwake = true;
    EXPECT_FALSE(shake.IsShaking());
    object.SetActive(true);
    EXPECT_FLOAT_EQ(shake.TimeLeft(), 1.0f);
}

TEST_F(WaterEffectsTest, AlwaysRotateTurnsAboutOneNamedAxisOnly)
{
    struct Case
    {
        int axis;
        Vector3 turnedAxis; // zero: nothing turns
    };
    // The last two cases use numbers that name no axis, and the object must then stay unturned.
    for (Case c :
         {Case{Game::AlwaysRotate::X, Vectors::Right}, Case{Game::AlwaysRotate::Y, Vectors::Up},
          Case{Game::AlwaysRotate::Z, Vectors::Forward}, Case{3, Vectors::Zero}, Case{0, Vectors::Zero}})
    {
        GameObject& object = GameObject::Create("Spinner");
        auto& spin = object.AddComponent<Game::AlwaysRotate>();
        spin.axis = c.axis;
        spin.rotationSpeed = 90.0f;
        RunFrames(50); // one second: a quarter turn
        const Quaternion q = object.GetTransform().LocalRotation();
        // An unturned rotation has no meaningful axis, so it is compared as a whole.
        if (c.turnedAxis == Vectors::Zero)
            EXPECT_EQ(q, IdentityRotation) << "axis " << c.axis;
        else
        {
            EXPECT_NEAR(glm::degrees(glm::angle(q)), 90.0f, 0.05f) << "axis " << c.axis;
            // The product must be 1 and not -1, so this also checks the direction of the turn.
            EXPECT_NEAR(glm::dot(glm::axis(q), c.turnedAxis), 1.0f, 1e-4f) << "axis " << c.axis;
        }
        DestroyImmediate(object);
    }
}

} // namespace
