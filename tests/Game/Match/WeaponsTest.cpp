// The four weapons on real ships and real physics: saw, cannon and cannonball, harpoon, bumper.
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Game/Content/MatchTemplates.h"
#include "Game/Match/Bumper.h"
#include "Game/Match/Cannonball.h"
#include "Game/Match/GameLayers.h"
#include "Game/Match/HarpoonProjectile.h"
#include "Game/Match/HarpoonShooter.h"
#include "Game/Match/Health.h"
#include "Game/Match/MatchRules.h"
#include "Game/Match/Saw.h"
#include "Game/Match/ShipAttachment.h"
#include "tests/Game/Match/MatchFixture.h"

namespace Testing
{
namespace
{

// GoogleTest makes a new fixture object for each test, so each starts from a freshly built match.
// Tests put ships in fixed places, hold them there and step the simulation; 50 frames stand for
// one second, so a frame is 0.02 s.
class WeaponsTest : public MatchTest
{
protected:
    void SetUp() override { BuildMatch(); }

    // Holds a launched ship still (kinematic): contacts still happen, nobody sails away.
    static Game::Ship* Hold(Game::Ship* ship)
    {
        ship->SelfBody()->SetKinematic(true);
        return ship;
    }
    // Searches the ship's children and gives the first Weapon found, or null when there is none.
    template <class Weapon> static Weapon* WeaponOf(Game::Ship* ship)
    {
        std::vector<Weapon*> found;
        ship->GetGameObject().GetComponentsInChildren(found, true);
        return found.empty() ? nullptr : found.front();
    }
};

// A skiff with a saw on its bow slot, facing +z, and a target hull right in front of it.
TEST_F(WeaponsTest, ASawCutsEnemiesOnlyAndSlowsDownAfterItStops)
{
    struct Case
    {
        const char* name;
        int32_t targetSide;
        bool targetPassive;
        bool cuts;
    };
    const Case cases[] = {{"enemy", Game::PlayerId::Bot, false, true},
                          {"friend", Game::PlayerId::LocalPlayer, false, false},
                          {"passive enemy", Game::PlayerId::Bot, true, false}};
    // Each case gets its own lane, at x = -5, 0 and 5. The saw ships of earlier cases stay in the
    // world, so a shared lane would mix their contacts with the new pair's.
    float x = -5.0f;
    for (const Case& c : cases)
    {
        Game::Ship* sawShip =
            Hold(Launch(Def(SKIFF, {{SAW, 0}}), {x, 0.0f, 0.0f}, Game::PlayerId::LocalPlayer));
        Game::Ship* target = Hold(Launch(Def(SKIFF), {x, 0.0f, 1.6f}, c.targetSide, c.targetPassive));
        Game::Saw* saw = WeaponOf<Game::Saw>(sawShip);
        ASSERT_NE(nullptr, saw);
        RunFrames(50);
        const float lost = target->GetHealth()->FullValue() - target->GetHealth()->Value();
        if (c.cuts)
        {
            // The saw's damage acts as a rate per second: 50 frames of 0.02 s should take it once.
            // The 10% tolerance equals five frames of cutting, which leaves room for a contact
            // that starts a little late.
            EXPECT_NEAR(saw->damage, lost, saw->damage * 0.1f) << c.name << ": about one second of damage";
            EXPECT_EQ(saw->damagingRotationSpeed, saw->CurrentRotationSpeed()) << c.name;
            Engine::Destroy(target->GetGameObject());
            RunFrames(8); // 0.16 s: still counted as cutting
            EXPECT_TRUE(saw->IsCutting()) << c.name;
            // Together with the 8 frames above this makes 12 frames, or 0.24 s without a target.
            // The saw must therefore drop back to its idle speed after 0.16 s but by 0.24 s.
            RunFrames(4);
            EXPECT_EQ(saw->idleRotationSpeed, saw->CurrentRotationSpeed()) << c.name;
        }
        else
        {
            EXPECT_FLOAT_EQ(0.0f, lost) << c.name;
            EXPECT_EQ(saw->idleRotationSpeed, saw->CurrentRotationSpeed()) << c.name;
        }
        x += 5.0f;
    }
}

// Passive ships are spared as targets, as the test above shows, but a saw on a ship that became
// passive by dying must still do damage.
TEST_F(WeaponsTest, ADeadShipsSawStillCutsWhileItsHullSinks)
{
    Game::Ship* sawShip =
        Hold(Launch(Def(SKIFF, {{SAW, 0}}), {0.0f, 0.0f, 0.0f}, Game::PlayerId::LocalPlayer));
    Game::Ship* target = Hold(Launch(Def(FRIGATE), {0.0f, 0.0f, 1.9f}, Game::PlayerId::Bot));
    sawShip->GetHealth()->Kill(nullptr);
    ASSERT_TRUE(Game::IsPassiveObject(sawShip->GetGameObject()));
    RunFrames(25);
    EXPECT_LT(target->GetHealth()->Value(), target->GetHealth()->FullValue() - 5.0f);
}

TEST_F(WeaponsTest, ACannonballIsSpentOnItsFirstBodyAndHurtsOnlyEnemies)
{
    struct Case
    {
        const char* name;
        int32_t side;
        bool passive;
        bool hurts;
    };
    const Case cases[] = {{"enemy", Game::PlayerId::Bot, false, true},
                          {"friend", Game::PlayerId::LocalPlayer, false, false},
                          {"passive docked ship", Game::PlayerId::Bot, true, false}};
    const Engine::Template ball = Engine::Templates::Load(Game::MatchTemplates::CANNONBALL);
    float x = -5.0f;
    for (const Case& c : cases)
    {
        Game::Ship* target = Hold(Launch(Def(FRIGATE), {x, 0.0f, 0.0f}, c.side, c.passive));
        Engine::GameObject& shot = Engine::Instantiate(ball, {x, 0.3f, -2.0f}, Engine::IdentityRotation);
        Game::SetSide(shot, Game::PlayerId::LocalPlayer);
        // At 12 units a second the ball would cover 6 units in 25 frames (0.5 s) if nothing
        // stopped it, and the hull's centre is only 2 units ahead.
        shot.GetComponent<Engine::Rigidbody>()->SetVelocity({0.0f, 0.0f, 12.0f});
        RunFrames(25);
        auto* cannonball = shot.GetComponent<Game::Cannonball>();
        // The ball counts as spent after any of the three ships, the friend and the passive one
        // included; whether the ship loses health is a separate matter.
        EXPECT_TRUE(cannonball->HitSomething()) << c.name;
        EXPECT_EQ(c.hurts, target->GetHealth()->Value() < target->GetHealth()->FullValue()) << c.name;
        // A spent ball hurts nothing any more, even an enemy it bumps into later.
        const float before = target->GetHealth()->Value();
        // Makes the target an active enemy in all three cases, so only the spent state of the ball
        // can explain why the second hit does no damage.
        Game::SetSide(target->GetGameObject(), Game::PlayerId::Bot);
        Game::SetPassiveObject(target->GetGameObject(), false);
        shot.GetComponent<Engine::Rigidbody>()->MovePosition({x, 0.3f, -2.0f});
        shot.GetComponent<Engine::Rigidbody>()->SetVelocity({0.0f, 0.0f, 12.0f});
        RunFrames(25);
        EXPECT_FLOAT_EQ(before, target->GetHealth()->Value()) << c.name;
        x += 5.0f;
    }
}

// Balls live in the engine's block pool: the next ball takes a spent one's memory, and must
// start as a new ball all the same (able to hit, at rest, hurting for its full damage).
TEST_F(WeaponsTest, ABallShotAfterASpentOneWasRemovedStartsWithItsFullState)
{
    const Engine::Template ball = Engine::Templates::Load(Game::MatchTemplates::CANNONBALL);
    Game::Ship* first = Hold(Launch(Def(FRIGATE), {-4.0f, 0.0f, 0.0f}, Game::PlayerId::Bot));
    Game::Ship* second = Hold(Launch(Def(FRIGATE), {4.0f, 0.0f, 0.0f}, Game::PlayerId::Bot));
    // Leaves the ball at rest, so that the test can check its starting state before giving it
    // speed.
    auto fire = [&](float x)
    {
        Engine::GameObject& shot = Engine::Instantiate(ball, {x, 0.3f, -2.0f}, Engine::IdentityRotation);
        Game::SetSide(shot, Game::PlayerId::LocalPlayer);
        return &shot;
    };

    Engine::GameObject* spent = fire(-4.0f);
    spent->GetComponent<Engine::Rigidbody>()->SetVelocity({0.0f, 0.0f, 12.0f});
    RunFrames(25);
    ASSERT_TRUE(spent->GetComponent<Game::Cannonball>()->HitSomething());
    const float damage = first->GetHealth()->FullValue() - first->GetHealth()->Value();
    ASSERT_GT(damage, 0.0f);
    // The handle must be taken while the ball still exists. After the frame below it reads as
    // empty, which shows that the ball was really removed before the next one is made.
    const Engine::Ref<Game::Cannonball> spentRef(spent->GetComponent<Game::Cannonball>());
    Engine::Destroy(*spent);
    RunFrames(1);
    ASSERT_FALSE(spentRef);

    // Each round removes its ball before the next is fired, so a new ball follows a spent one
    // three times in a row. Health is read again each time to keep the losses apart.
    for (int shotNumber = 0; shotNumber < 3; ++shotNumber)
    {
        SCOPED_TRACE(shotNumber);
        const float before = second->GetHealth()->Value();
        Engine::GameObject* next = fire(4.0f);
        auto* nextBall = next->GetComponent<Game::Cannonball>();
        auto* body = next->GetComponent<Engine::Rigidbody>();
        ASSERT_NE(nextBall, nullptr);
        EXPECT_FALSE(spentRef) << "a handle to the spent ball never sees the new one";
        EXPECT_FALSE(nextBall->HitSomething());
        EXPECT_FALSE(body->IsKinematic());
        EXPECT_EQ(body->Velocity(), Engine::Vector3(0.0f));
        EXPECT_EQ(Game::SideOf(*next), Game::PlayerId::LocalPlayer);
        body->SetVelocity({0.0f, 0.0f, 12.0f});
        RunFrames(25);
        EXPECT_TRUE(nextBall->HitSomething());
        EXPECT_NEAR(before - second->GetHealth()->Value(), damage, 1e-3f) << "the full damage again";
        Engine::Destroy(*next);
        RunFrames(1);
    }
}

// The wall has a collider but no Rigidbody, unlike a ship, and the ball must not count it as a
// hit.
TEST_F(WeaponsTest, ACannonballThatHitsAStaticObstacleStaysAbleToHit)
{
    Engine::GameObject& wall = Engine::GameObject::Create("Wall");
    wall.GetTransform().SetPosition({0.0f, 0.3f, 0.0f});
    wall.AddComponent<Engine::BoxCollider>(Engine::Vector3(2.0f, 2.0f, 0.2f));
    Engine::GameObject& shot = Engine::Instantiate(Engine::Templates::Load(Game::MatchTemplates::CANNONBALL),
                                                   {0.0f, 0.3f, -1.0f}, Engine::IdentityRotation);
    shot.GetComponent<Engine::Rigidbody>()->SetVelocity({0.0f, 0.0f, 8.0f});
    RunFrames(20);
    EXPECT_FALSE(shot.GetComponent<Game::Cannonball>()->HitSomething());
}

TEST_F(WeaponsTest, AHarpoonStrikesThenHurtsForItsPullingTimeAndIsRemoved)
{
    Game::Ship* shooter =
        Hold(Launch(Def(FRIGATE, {{HARPOON, 0}}), {0.0f, 0.0f, -3.0f}, Game::PlayerId::LocalPlayer));
    Game::Ship* target = Hold(Launch(Def(DREADNOUGHT), {0.0f, 0.0f, 2.0f}, Game::PlayerId::Bot));
    auto* launcher = WeaponOf<Game::HarpoonShooter>(shooter);
    ASSERT_NE(nullptr, launcher);
    int frames = 0;
    // Waits for the strike, for at most 200 frames (4 s). CurrentHarpoon can be null, so the
    // pointer is tested before Attached is asked.
    while (!(launcher->CurrentHarpoon() && launcher->CurrentHarpoon()->Attached()) && frames < 200)
    {
        RunFrames(1);
        ++frames;
    }
    ASSERT_NE(nullptr, launcher->CurrentHarpoon());
    // Read as soon as the harpoon is seen attached, so nearly all of the loss is the impact. At 5
    // points a second a frame of pulling adds 0.1, and the tolerance of 0.2 covers two such
    // frames.
    const float atStrike = target->GetHealth()->FullValue() - target->GetHealth()->Value();
    EXPECT_NEAR(10.0f, atStrike, 0.2f);
    // Six seconds outlast the five seconds of pulling by one, so the total has settled at 10 + 5 *
    // 5 = 35 and the harpoon has had time to go.
    RunFrames(50 * 6);
    const float total = target->GetHealth()->FullValue() - target->GetHealth()->Value();
    EXPECT_NEAR(35.0f, total, 1.0f) << "10 on impact, then 5 per second for 5 seconds";
    EXPECT_EQ(nullptr, launcher->CurrentHarpoon()) << "removed after its pulling time";
}

TEST_F(WeaponsTest, TheHarpoonSightSeesOnlyEnemyShipsOnTheShipLayer)
{
    Game::Ship* shooter =
        Hold(Launch(Def(FRIGATE, {{HARPOON, 0}}), {0.0f, 0.0f, -3.0f}, Game::PlayerId::LocalPlayer));
    auto* launcher = WeaponOf<Game::HarpoonShooter>(shooter);
    RunFrames(1);
    Engine::Rigidbody* target = nullptr;
    Engine::Vector3 aim{0.0f};
    EXPECT_FALSE(launcher->CanSeeEnemy(target, aim)) << "nothing ahead";

    // A wall on another layer between them does not hide the enemy.
    Engine::GameObject& wall = Engine::GameObject::Create("Wall");
    wall.SetLayer(Game::GameLayers::Dock);
    wall.GetTransform().SetPosition({0.0f, 0.0f, 0.0f});
    wall.AddComponent<Engine::BoxCollider>(Engine::Vector3(3.0f, 3.0f, 0.2f));
    Game::Ship* friendShip = Hold(Launch(Def(FRIGATE), {3.0f, 0.0f, 2.0f}, Game::PlayerId::LocalPlayer));
    Game::Ship* enemy = Hold(Launch(Def(FRIGATE), {0.0f, 0.0f, 2.0f}, Game::PlayerId::Bot));
    RunFrames(1);
    ASSERT_TRUE(launcher->CanSeeEnemy(target, aim));
    EXPECT_EQ(enemy->SelfBody(), target);
    // Now both ships are straight ahead, the friend at z = 1 and the enemy at z = 4. The sight
    // must stop at the friend and not look past it for an enemy behind.
    friendShip->GetTransform().SetPosition({0.0f, 0.0f, 1.0f});
    enemy->GetTransform().SetPosition({0.0f, 0.0f, 4.0f});
    RunFrames(1);
    EXPECT_FALSE(launcher->CanSeeEnemy(target, aim)) << "the nearest ship is a friend";
}

// Both hulls are held still and stay in contact throughout, so the second strike depends on time
// alone and not on a new collision.
TEST_F(WeaponsTest, ABumperStrikesTheSameEnemyAgainOnlyAfterItsReload)
{
    Game::Ship* bumperShip =
        Hold(Launch(Def(SKIFF, {{BUMPER, 0}}), {0.0f, 0.0f, 0.0f}, Game::PlayerId::LocalPlayer));
    Game::Ship* enemy = Hold(Launch(Def(DREADNOUGHT), {0.0f, 0.0f, 2.4f}, Game::PlayerId::Bot));
    auto* bumper = WeaponOf<Game::Bumper>(bumperShip);
    ASSERT_NE(nullptr, bumper);
    RunFrames(3);
    const float afterFirst = enemy->GetHealth()->FullValue() - enemy->GetHealth()->Value();
    EXPECT_FLOAT_EQ(bumper->damage, afterFirst);
    // With a reload of 1 s, for example, this runs 45 frames and checks at frame 48, before a
    // reload that began in frames 1 to 3 can end. The 10 frames after it reach frame 58, past the
    // latest end at frame 53.
    RunFrames(static_cast<int>(bumper->reloadTime * 50.0f) - 5);
    EXPECT_FLOAT_EQ(afterFirst, enemy->GetHealth()->FullValue() - enemy->GetHealth()->Value());
    RunFrames(10);
    EXPECT_FLOAT_EQ(2.0f * bumper->damage, enemy->GetHealth()->FullValue() - enemy->GetHealth()->Value());
}

} // namespace
} // namespace Testing
