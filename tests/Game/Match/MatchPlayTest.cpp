// Whole matches, headless: the bot against the autopilot, both through their real paths.
#include "Engine/Core/Random.h"
#include "Engine/Physics/Rigidbody.h"
#include "Game/Match/Autopilot.h"
#include "Game/Match/BotBehaviour.h"
#include "Game/Match/GameFinished.h"
#include "Game/Match/ShipDock.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/ObjectTracker.h"
#include "tests/Game/Match/MatchFixture.h"

#include <cstring>

namespace Testing
{
namespace
{

class MatchPlayTest : public MatchTest
{
protected:
    // Run once per match. The seed comes first so that random draws made while building already
    // follow it, and the fleets replace the fixture's default ones before the match is built.
    void StartMatch(uint64_t seed)
    {
        Engine::Random::Seed(seed);
        SetFleets(Game::ResourceShipFleets::LoadFleet("PlayerShips", 4),
                  Game::ResourceShipFleets::LoadFleet("EnemyShips", 4));
        BuildMatch(true);
        World().BuildGroup(
            [&]
            {
                // The autopilot's pointer events go into the backend's queue, the same way in as
                // the fixture's own drags.
                m_pilot = &Game::MatchScenes::AddAutopilot(m_match, [this](const Engine::PointerEvent& e)
                                                           { Backend().QueuePointer(e); });
            });
        m_pilot->Seed(seed);
        m_subscriptions.Subscribe<Game::OnGameFinished>(*m_bus, [this](const Game::OnGameFinished& r)
                                                        { m_results.push_back(r); });
    }

    // FNV-1a over every body's position, rotation and velocities, in creation order.
    uint64_t HashBodies()
    {
        // Two runs compare equal only if they hold the same bodies in the same order, since each
        // step of the hash depends on the one before.
        std::vector<Engine::Rigidbody*> bodies;
        World().FindObjectsOfType(bodies);
        uint64_t hash = 1469598103934665603ull;
        auto mix = [&hash](const void* data, size_t size)
        {
            const auto* bytes = static_cast<const unsigned char*>(data);
            for (size_t i = 0; i < size; ++i)
                hash = (hash ^ bytes[i]) * 1099511628211ull;
        };
        for (Engine::Rigidbody* body : bodies)
        {
            // The raw bytes are hashed, so the comparison is exact: a difference in the last bit
            // of one float changes the input.
            const Engine::Vector3 p = body->Position();
            const Engine::Quaternion q = body->Rotation();
            const Engine::Vector3 v = body->Velocity();
            const Engine::Vector3 w = body->AngularVelocity();
            mix(&p, sizeof p);
            mix(&q, sizeof q);
            mix(&v, sizeof v);
            mix(&w, sizeof w);
        }
        return hash;
    }

    Game::Autopilot* m_pilot = nullptr;
    Game::Subscriptions m_subscriptions;
    std::vector<Game::OnGameFinished> m_results;
};

TEST_F(MatchPlayTest, ASeededMatchEndsWithAWinnerAndTheLosersDockSinks)
{
    StartMatch(2024);
    const int maxFrames = 50 * 60 * 10; // ten minutes of game time, the headless runner's limit
    int frames = 0;
    while (!Game::IsMatchOver() && frames < maxFrames)
    {
        // The end is looked for once a second, so the match may run up to 49 frames past it; the
        // single result asserted below also shows that the finish is not announced again in that
        // time.
        RunFrames(50);
        frames += 50;
    }
    ASSERT_TRUE(Game::IsMatchOver()) << "no winner after " << frames / 50 << " s";
    ASSERT_EQ(1u, m_results.size());
    EXPECT_GT(m_pilot->Presses(), 0);
    EXPECT_GT(m_match.bot->LaunchCount(), 0);

    // The result is told from the local player's side, so a win makes the enemy dock the loser.
    const Game::ShipDock& loser = m_results[0].localPlayerWon ? *m_match.enemyDock : *m_match.playerDock;
    const Game::ShipDock& winner = m_results[0].localPlayerWon ? *m_match.playerDock : *m_match.enemyDock;
    for (const auto& ship : loser.Ships())
        ASSERT_TRUE(ship && ship->GetHealth()->IsDead());
    for (const auto& ship : winner.Ships())
        EXPECT_TRUE(ship && !ship->GetHealth()->IsDead());
    RecordProperty("gameSeconds", frames / 50);
}

TEST_F(MatchPlayTest, TheSameSeedPlaysTheSameMatch)
{
    std::vector<uint64_t> hashes;
    for (int run = 0; run < 2; ++run)
    {
        if (run == 1)
        {
            // A fresh world for the second run.
            m_results.clear();
            // StartMatch subscribes again, so the first run's subscription has to go or a finish
            // would be recorded twice.
            m_subscriptions.Unsubscribe();
            // Closing the old scene keeps the first run's bodies out of the second hash, which
            // searches the whole world.
            World().CloseScene(World().ActiveSceneId());
            World().SetActiveScene(World().CreateScene("Again"));
        }
        StartMatch(77);
        // 2000 frames of 0.02 s, or 40 s of play, give small differences time to grow before the
        // hash is taken.
        RunFrames(50 * 40);
        hashes.push_back(HashBodies());
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

} // namespace
} // namespace Testing
