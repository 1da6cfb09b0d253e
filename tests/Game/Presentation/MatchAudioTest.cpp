/*
 * Checks which match events start which sounds, using a real listener component, an event bus and
 * the audio fixture. Some sounds come from bus events and start inside the post; launches and
 * shots are noticed by watching the scene, so they need a frame to run first. Play time is the
 * main probe: it returns to zero when a sound restarts, which tells a new start from one still
 * running. The later tests build catalogue ships with real weapons and count starts over many
 * frames.
 */
#include "Game/Presentation/MatchAudio.h"

#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/Camera.h"
#include "Game/Content/MatchScenes.h"
#include "Game/Match/Bumper.h"
#include "Game/Match/Cannonball.h"
#include "Game/Match/HarpoonShooter.h"
#include "Game/Match/Health.h"
#include "Game/Match/InterfaceLinking.h"
#include "Game/Match/MatchRules.h"
#include "Game/Match/Operations.h"
#include "Game/Match/Passive.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/Ship.h"
#include "Game/Match/Shooter.h"
#include "Game/Ships/ShipDef.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/GameEvents.h"
#include "tests/Game/Presentation/AudioFixture.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace Engine;

namespace Testing
{
namespace
{

class MatchAudioTest : public AudioTest
{
protected:
    // The bus has to be registered before a test calls Listener(), because the component
    // subscribes to it as it is enabled.
    MatchAudioTest() { Game::Services::Set<Game::IEventBus>(m_bus); }

    Game::MatchAudio& Listener() { return GameObject::Create("MatchAudio").AddComponent<Game::MatchAudio>(); }
    // A bare hull: health, side, ship, and a Passive when asked.
    Game::Ship& BareShip(bool passive)
    {
        GameObject& object = World().BuildObject(
            [passive](GameObject& root)
            {
                root.AddComponent<Game::Health>();
                root.AddComponent<Game::PlayerId>(Game::PlayerId::LocalPlayer);
                if (passive)
                    root.AddComponent<Game::Passive>(true);
                root.AddComponent<Game::Ship>();
            },
            nullptr, Vectors::Zero, IdentityRotation, "Ship");
        return *object.GetComponent<Game::Ship>();
    }
    GameObject& Ball()
    {
        return World().BuildObject([](GameObject& root) { root.AddComponent<Game::Cannonball>(); }, nullptr,
                                   Vectors::Zero, IdentityRotation, "Cannonball");
    }
    // Seconds into the sound's clip; -1 when it is not playing.
    float PlayedFor(const std::string& name)
    {
        const AudioSource* source = Instance(name);
        // A start reads as 0, so silence needs a value below it; a missing instance and a stopped
        // one both give -1.
        return source && source->IsPlaying() ? source->PlayTime() : -1.0f;
    }

    std::shared_ptr<Game::DefaultEventBus> m_bus = std::make_shared<Game::DefaultEventBus>();
};

// Frame length in seconds, used to turn frame counts into play time: 5 frames are 0.1 s.
constexpr float OneFrame = 0.02f;
// A sound started in a frame's late update is at its start when that frame ends.
constexpr float JustStarted = 0.0f;

TEST_F(MatchAudioTest, ALaunchIsHeardOnceAndPassiveShipsNotAtAll)
{
    Listener();
    Game::Ship& docked = BareShip(true);
    RunFrames();
    EXPECT_EQ(Instance("Launch"), nullptr) << "a docked ship or a preview is passive";

    BareShip(false);
    RunFrames();
    EXPECT_FLOAT_EQ(PlayedFor("Launch"), JustStarted);
    RunFrames(5);
    EXPECT_NEAR(PlayedFor("Launch"), 5 * OneFrame, 1e-4f) << "not started again while it sails";

    // A passive ship that becomes active is launched.
    Game::SetPassiveObject(docked.GetGameObject(), false);
    // The earlier launch has been playing for 0.1 s, so a reading of zero can only come from a new
    // start for the docked ship.
    RunFrames();
    EXPECT_FLOAT_EQ(PlayedFor("Launch"), JustStarted);
}

TEST_F(MatchAudioTest, WhatExistsWhenItIsEnabledIsNotHeard)
{
    BareShip(false);
    Ball();
    // Created after the ship and the ball on purpose: what is already there counts as known, not
    // as new.
    Game::MatchAudio& audio = Listener();
    RunFrames(2);
    EXPECT_EQ(Instance("Launch"), nullptr);
    EXPECT_EQ(Instance("CannonShot"), nullptr);

    audio.SetEnabled(false);
    // Built while the listener is off. Enabling it again must take this ship as known too, or
    // every re-enable would replay old launches.
    BareShip(false);
    RunFrames();
    audio.SetEnabled(true);
    RunFrames();
    EXPECT_EQ(Instance("Launch"), nullptr);

    // Shows that the listener still works after the switch; otherwise the silence above would
    // prove nothing.
    Ball();
    RunFrames();
    EXPECT_FLOAT_EQ(PlayedFor("CannonShot"), JustStarted);
}

TEST_F(MatchAudioTest, EveryNewCannonballStartsTheShot)
{
    Listener();
    GameObject& first = Ball();
    RunFrames(5);
    // The first of the five frames starts the sound, leaving 4 * 0.02 = 0.08 s of play time.
    EXPECT_NEAR(PlayedFor("CannonShot"), 4 * OneFrame, 1e-4f);
    Ball();
    RunFrames();
    EXPECT_FLOAT_EQ(PlayedFor("CannonShot"), JustStarted);
    // A ball built where a spent one was (the same memory, perhaps) is still a new shot.
    DestroyImmediate(first);
    // Lets the watcher see the ball gone, and moves the play time off zero so that the next start
    // can be told apart.
    RunFrames(3);
    Ball();
    RunFrames();
    EXPECT_FLOAT_EQ(PlayedFor("CannonShot"), JustStarted);
}

TEST_F(MatchAudioTest, AKilledShipExplodes)
{
    Listener();
    Game::Ship& ship = BareShip(false);
    RunFrames();
    EXPECT_EQ(Instance("Explosion"), nullptr);
    ship.GetHealth()->Kill(nullptr);
    // No frame runs after the kill: the explosion starts while the death event is being posted.
    EXPECT_TRUE(IsPlaying("Explosion"));
    RunFrames(5);
    m_bus->Post(Game::OnShipKilled{}); // another death restarts it
    EXPECT_FLOAT_EQ(PlayedFor("Explosion"), 0.0f);
}

TEST_F(MatchAudioTest, TheEndOfTheMatchPlaysVictoryOrDefeat)
{
    struct Case
    {
        bool won;
        const char* plays;
        const char* silent;
    };
    for (const Case c : {Case{true, "Victory", "Defeat"}, Case{false, "Defeat", "Victory"}})
    {
        Game::MatchAudio& audio = Listener();
        m_bus->Post(Game::OnGameFinished{c.won, c.won ? Game::PlayerId::LocalPlayer : Game::PlayerId::Bot});
        RunFrames();
        EXPECT_TRUE(IsPlaying(c.plays)) << c.plays;
        EXPECT_FALSE(IsPlaying(c.silent)) << c.plays;
        // The next case expects this sound to be silent, and it could still be playing from here.
        Audio().StopSoundTemplate(Templates::Load(std::string("Sounds/") + c.plays));
        // The next turn makes its own listener; leaving this one would have two answering the same
        // event.
        DestroyImmediate(audio.GetGameObject());
    }
}

TEST_F(MatchAudioTest, SoundsArePannedByWhereTheyHappenOnScreen)
{
    GameObject& eye = GameObject::Create("Camera");
    eye.GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
    // Panning depends on the view, so the test needs a main camera looking along z at the spot
    // where the balls are placed.
    eye.AddComponent<Camera>().SetMain(true);
    Listener();
    RunFrames();
    const struct
    {
        float x;
        float sign; // of the pan
    } shots[] = {{-6.0f, -1.0f}, {0.0f, 0.0f}, {6.0f, 1.0f}};
    for (const auto& shot : shots)
    {
        // Moved before the frame runs, so the sound is panned by this position and not by the
        // origin where the ball was built.
        Ball().GetTransform().SetPosition({shot.x, 0.0f, 0.0f});
        RunFrames();
        const AudioSource* source = Instance("CannonShot");
        ASSERT_NE(source, nullptr);
        // A zero sign would make the product below zero for any pan, so the centre shot is
        // compared directly.
        if (shot.sign == 0.0f)
            EXPECT_NEAR(0.0f, source->Pan(), 1e-3f);
        else
            EXPECT_GT(source->Pan() * shot.sign, 0.3f) << shot.x;
        EXPECT_LE(std::abs(source->Pan()), Game::MatchAudio::MAX_PAN + 1e-5f);
    }
    // A point far off screen must give exactly the limit, so the difference is zero.
    EXPECT_FLOAT_EQ(0.0f, Game::MatchAudio::PanOf({1e6f, 0.0f, 0.0f}) - Game::MatchAudio::MAX_PAN)
        << "clamped";
}

TEST_F(MatchAudioTest, ARefusedPressOrDropSoundsRefused)
{
    Game::MatchAudio& audio = Listener();
    RunFrames();
    EXPECT_EQ(Instance("Refused"), nullptr);
    m_bus->Post(Game::OnNotEnoughEnergy{});
    EXPECT_FLOAT_EQ(PlayedFor("Refused"), 0.0f) << "lack of energy";
    RunFrames(3);
    // Called directly, without an event. After three frames the sound is 0.06 s in, so zero means
    // it was restarted.
    audio.PlayRefused();
    EXPECT_FLOAT_EQ(PlayedFor("Refused"), 0.0f) << "a drop off the zone, restarted";
}

TEST_F(MatchAudioTest, DisabledOrDestroyedItListensToNothing)
{
    Game::MatchAudio& audio = Listener();
    EXPECT_EQ(m_bus->SubscriberCount<Game::OnShipKilled>(), 1u);
    EXPECT_EQ(m_bus->SubscriberCount<Game::OnGameFinished>(), 1u);
    EXPECT_EQ(m_bus->SubscriberCount<Game::OnNotEnoughEnergy>(), 1u);
    audio.SetEnabled(false);
    EXPECT_EQ(m_bus->SubscriberCount<Game::OnNotEnoughEnergy>(), 0u);
    EXPECT_EQ(m_bus->SubscriberCount<Game::OnShipKilled>(), 0u);
    EXPECT_EQ(m_bus->SubscriberCount<Game::OnGameFinished>(), 0u);
    m_bus->Post(Game::OnShipKilled{});
    m_bus->Post(Game::OnGameFinished{true, Game::PlayerId::LocalPlayer});
    BareShip(false);
    RunFrames();
    // Not even loaded: a count of zero is stricter than checking that nothing plays.
    EXPECT_EQ(Audio().CachedSoundCount(), 0);

    // Enabled again first, so that destruction starts from a subscribed listener and has something
    // to undo.
    audio.SetEnabled(true);
    DestroyImmediate(audio.GetGameObject());
    EXPECT_EQ(m_bus->SubscriberCount<Game::OnShipKilled>(), 0u);
    m_bus->Post(Game::OnShipKilled{});
    EXPECT_EQ(Audio().CachedSoundCount(), 0);
}

TEST_F(MatchAudioTest, WithoutTheServiceItStaysSilentButKeepsWatching)
{
    Listener();
    Game::Services::Set<Game::IAudioManager>(nullptr);
    // Seen while there is nothing to play it. It must still be marked as known, or its launch
    // would sound late once the service returns.
    BareShip(false);
    RunFrames();
    m_bus->Post(Game::OnShipKilled{});
    EXPECT_EQ(Audio().CachedSoundCount(), 0);

    Game::Services::SetUnowned<Game::IAudioManager>(&Audio());
    RunFrames();
    EXPECT_EQ(Instance("Launch"), nullptr) << "launched while there was no service";
    BareShip(false);
    RunFrames();
    EXPECT_TRUE(IsPlaying("Launch"));
}

// ---- The weapons, on real ships from the catalogue with real physics.

enum Hull
{
    // The values are passed as hull indices when a ship is instantiated, so they must match the
    // catalogue's order.
    SKIFF = 0,
    FRIGATE = 1,
    DREADNOUGHT = 2
};
enum Weapon
{
    // Weapon indices into the same catalogue, given first in each attachment; their order matters
    // as it does for the hulls.
    SAW = 0,
    CANNON = 1,
    HARPOON = 2,
    BUMPER = 3
};

class MatchAudioWeaponsTest : public MatchAudioTest
{
protected:
    // Content is registered and the ship, projectile and effect containers are linked before any
    // ship is built.
    MatchAudioWeaponsTest()
    {
        Game::MatchScenes::RegisterContent();
        GameObject& scene = GameObject::Create("Scene");
        auto container = [&scene](const char* name)
        { return &GameObject::Create(name, &scene.GetTransform()).GetTransform(); };
        Transform* ships = container("Ships");
        Transform* projectiles = container("Projectiles");
        Transform* effects = container("Effects");
        auto& linking = scene.AddComponent<Game::InterfaceLinking>();
        linking.ships = ships;
        linking.projectiles = projectiles;
        linking.effects = effects;
        m_ships = ships;
    }
    // A ship held still on the sea (kinematic: contacts still happen, nobody sails away).
    Game::Ship* Hold(int hull, std::vector<Game::ShipAttachmentDef> weapons, float z, int32_t side)
    {
        // The bot's ships are turned half round, so that opposing ships face each other along z.
        const Quaternion heading =
            side == Game::PlayerId::Bot ? EulerDegrees(0.0f, 180.0f, 0.0f) : IdentityRotation;
        Game::Ship* ship = Game::Operations::InstantiateShip(
            {hull, std::move(weapons)}, *Game::MatchScenes::DefaultAssets().ships, m_ships.Get(),
            {0.0f, 0.0f, z}, heading, side, false);
        EXPECT_NE(ship, nullptr);
        // Set only after instantiation, because the body comes with the ship.
        if (ship && ship->SelfBody())
            ship->SelfBody()->SetKinematic(true);
        return ship;
    }
    // How many times the sound started during `frames` frames.
    int StartsDuring(const std::string& name, int frames)
    {
        int starts = 0;
        float last = PlayedFor(name);
        for (int i = 0; i < frames; ++i)
        {
            RunFrames();
            const float now = PlayedFor(name);
            // Counts a start when the sound goes from silent to playing, or when its play time
            // drops. Readings of -1, 0, 0.02, 0 give two starts, at both zeros. A sound already
            // playing at the call is not counted, and two starts within one frame count as one.
            if (now >= 0.0f && (last < 0.0f || now < last))
                ++starts;
            last = now;
        }
        return starts;
    }

    Ref<Transform> m_ships;
};

TEST_F(MatchAudioWeaponsTest, ASawGrindsWhileItCutsAndFallsSilentAfter)
{
    Listener();
    Hold(SKIFF, {{SAW, 0}}, 0.0f, Game::PlayerId::LocalPlayer);
    Game::Ship* target = Hold(FRIGATE, {}, 1.9f, Game::PlayerId::Bot);
    // Two seconds of cutting: the 0.6 s grind starts again as it ends, about every 0.6 s.
    const int starts = StartsDuring("SawGrind", 100);
    // 100 frames are 2 s. With contact at once, starts fall at 0, 0.6, 1.2 and 1.8 s, making 4; a
    // later first contact can leave 3.
    EXPECT_GE(starts, 3);
    EXPECT_LE(starts, 4);
    // A dead target would have ended the cutting early and made the count meaningless.
    ASSERT_FALSE(target->GetHealth()->IsDead()) << "the cut went on all along";
    EXPECT_LT(target->GetHealth()->Value(), target->GetHealth()->FullValue());
    Destroy(target->GetGameObject());
    EXPECT_LE(StartsDuring("SawGrind", 50), 1) << "at most the restart due before the cut ended";
    // The 50 frames last 1 s, longer than the 0.6 s clip, so even a last restart has run out by
    // now.
    EXPECT_FALSE(IsPlaying("SawGrind"));
}

TEST_F(MatchAudioWeaponsTest, EachShotOfACannonIsHeard)
{
    Listener();
    Game::Ship* ship = Hold(FRIGATE, {{CANNON, 0}}, -3.0f, Game::PlayerId::LocalPlayer);
    std::vector<Game::Shooter*> cannons;
    ship->GetGameObject().GetComponentsInChildren(cannons, true);
    ASSERT_EQ(cannons.size(), 1u);
    const float interval = cannons[0]->shootingInterval;
    ASSERT_GT(interval, 0.6f) << "each shot's sound ends before the next";
    // Three intervals in frames: an interval of 1 s would give 3 / 0.02 = 150. About three shots
    // fit, and the bounds allow one either way for when the first is fired.
    const int frames = static_cast<int>(3.0f * interval / OneFrame);
    const int starts = StartsDuring("CannonShot", frames);
    EXPECT_GE(starts, 2);
    EXPECT_LE(starts, 4);
}

TEST_F(MatchAudioWeaponsTest, AHarpoonIsThrownOnceWhileItHolds)
{
    Listener();
    Game::Ship* ship = Hold(FRIGATE, {{HARPOON, 0}}, -3.0f, Game::PlayerId::LocalPlayer);
    Hold(DREADNOUGHT, {}, 2.0f, Game::PlayerId::Bot);
    std::vector<Game::HarpoonShooter*> launchers;
    ship->GetGameObject().GetComponentsInChildren(launchers, true);
    ASSERT_EQ(launchers.size(), 1u);
    EXPECT_EQ(StartsDuring("HarpoonThrow", 100), 1);
    // Makes the next count meaningful: silence has to come from a harpoon still holding, not from
    // one that is gone.
    ASSERT_NE(launchers[0]->CurrentHarpoon(), nullptr);
    EXPECT_EQ(StartsDuring("HarpoonThrow", 100), 0) << "the same harpoon still holds";
}

TEST_F(MatchAudioWeaponsTest, EveryBlowOfABumperThuds)
{
    Listener();
    Game::Ship* ship = Hold(SKIFF, {{BUMPER, 0}}, 0.0f, Game::PlayerId::LocalPlayer);
    Hold(DREADNOUGHT, {}, 2.4f, Game::PlayerId::Bot);
    std::vector<Game::Bumper*> bumpers;
    ship->GetGameObject().GetComponentsInChildren(bumpers, true);
    ASSERT_EQ(bumpers.size(), 1u);
    const float reload = bumpers[0]->reloadTime;
    ASSERT_GT(reload, 0.3f) << "each thud ends before the next blow";
    // Two and a half reloads: blows at 0, 1 and 2 reloads make 3, or 2 if the first contact comes
    // late. The half keeps the end of the window away from a blow.
    const int starts = StartsDuring("BumperThud", static_cast<int>(2.5f * reload / OneFrame));
    EXPECT_GE(starts, 2);
    EXPECT_LE(starts, 3);
}

} // namespace
} // namespace Testing
