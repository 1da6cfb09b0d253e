// The hull templates on the sea: a ship of every hull that takes the bomb in tow carries it
// level and straight over the enemy's finish line, whether it met the bomb dead on or off
// its centre line.
#include "Game/Content/ShipTemplates.h"

#include "Engine/Physics/Rigidbody.h"
#include "Game/Match/Bomb.h"
#include "Game/Match/GameFinished.h"
#include "Game/Match/MatchRules.h"
#include "Game/Match/MoveForward.h"
#include "GameModules/Frame/GameEvents.h"
#include "tests/Game/Match/MatchFixture.h"

#include <algorithm>
#include <cmath>

namespace Testing
{
namespace
{

constexpr float kMaxTiltDegrees = 10.0f;
constexpr float kMaxHeadingChangeDegrees = 15.0f;

float Degrees(float radians)
{
    return radians * 180.0f / 3.14159265f;
}

// Angle between the hull's up and the world's up.
float TiltDegrees(const Engine::Transform& t)
{
    return Degrees(std::acos(std::clamp(glm::dot(t.Up(), Engine::Vectors::Up), -1.0f, 1.0f)));
}

// Heading about y, 0 along +z.
float HeadingDegrees(const Engine::Transform& t)
{
    const Engine::Vector3 f = t.Forward();
    return Degrees(std::atan2(f.x, f.z));
}

struct TowRun
{
    bool towed = false;
    bool won = false;
    float maxTilt = 0.0f;
    float maxHeadingChange = 0.0f;
    float seconds = 0.0f;
};

class HullTemplatesTest : public MatchTest
{
protected:
    // A lone ship of `hull` sails onto the bomb, `offset` across from its centre line, and
    // tows it unopposed until a side wins or `limit` seconds pass.
    TowRun Tow(int hull, float offset, float limit = 40.0f)
    {
        BuildMatch();
        // The bomb explodes and ships may sink at the end: hold them by handles that know it.
        const Engine::Ref<Game::Ship> ship(
            Launch(Def(hull), {-offset, 0.0f, -3.0f}, Game::PlayerId::LocalPlayer));
        const Engine::Ref<Game::Bomb> bomb = m_match.bomb;
        TowRun run;
        bool won = false;
        m_subscriptions.Subscribe<Game::OnGameFinished>(*m_bus, [&won](const Game::OnGameFinished& r)
                                                        { won = r.localPlayerWon; });
        const int frames = static_cast<int>(limit / 0.02f);
        for (int i = 0; i < frames && !Game::IsMatchOver(); ++i)
        {
            RunFrames(1);
            if (!ship)
                break;
            if (bomb && bomb->IsAttached())
            {
                run.towed = true;
                const Engine::Transform& t = ship->GetTransform();
                run.maxTilt = std::max(run.maxTilt, TiltDegrees(t));
                run.maxHeadingChange = std::max(run.maxHeadingChange, std::fabs(HeadingDegrees(t)));
            }
            run.seconds = static_cast<float>(i) * 0.02f;
        }
        run.won = won;
        return run;
    }

    Game::Subscriptions m_subscriptions;
};

TEST_F(HullTemplatesTest, EveryHullCarriesTheBombLevelAndStraightOverTheLine)
{
    struct Case
    {
        const char* name;
        int hull;
        float offset; // across the bow, as a fraction of the hull's half width
    };
    const Case cases[] = {
        {"skiff dead on", SKIFF, 0.0f},
        {"skiff off centre", SKIFF, 0.8f},
        {"frigate dead on", FRIGATE, 0.0f},
        {"frigate off centre", FRIGATE, 0.8f},
        {"dreadnought dead on", DREADNOUGHT, 0.0f},
        {"dreadnought off centre", DREADNOUGHT, 0.8f},
    };
    const auto hulls = Game::ShipTemplates::Hulls();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float halfWidth = 0.5f * hulls[static_cast<size_t>(c.hull)].size.x;
        const TowRun run = Tow(c.hull, c.offset * halfWidth);
        EXPECT_TRUE(run.towed);
        EXPECT_TRUE(run.won) << "the bomb did not cross the enemy's line in " << run.seconds << " s";
        EXPECT_LT(run.maxTilt, kMaxTiltDegrees);
        EXPECT_LT(run.maxHeadingChange, kMaxHeadingChangeDegrees);
        m_subscriptions.Unsubscribe();
        World().CloseScene(World().ActiveSceneId());
        World().SetActiveScene(World().CreateScene("Again"));
    }
}

// Each weapon, fitted to the bow of each hull, against each hull lying still ahead of it on
// the water, away from the bomb: it must hurt it. Nothing else on the sea deals damage.
TEST_F(HullTemplatesTest, EveryWeaponHitsEveryHullItFaces)
{
    const struct
    {
        const char* name;
        int attachment;
    } weapons[] = {{"saw", SAW}, {"cannon", CANNON}, {"harpoon", HARPOON}, {"bumper", BUMPER}};
    const struct
    {
        const char* name;
        int hull;
    } hulls[] = {{"skiff", SKIFF}, {"frigate", FRIGATE}, {"dreadnought", DREADNOUGHT}};
    for (const auto& carrier : hulls)
        for (const auto& weapon : weapons)
            for (const auto& target : hulls)
            {
                SCOPED_TRACE(std::string(weapon.name) + " on a " + carrier.name + " against a " +
                             target.name);
                BuildMatch();
                Launch(Def(carrier.hull, {{weapon.attachment, 0}}), {-5.0f, 0.0f, -5.0f},
                       Game::PlayerId::LocalPlayer);
                Game::Ship* victim = Launch(Def(target.hull), {-5.0f, 0.0f, 3.0f}, Game::PlayerId::Bot);
                victim->GetComponent<Game::MoveForward>()->SetEnabled(false);
                Game::Health& health = *victim->GetHealth();
                const int frames = 50 * 15;
                for (int i = 0; i < frames && health.Value() >= health.FullValue(); ++i)
                    RunFrames(1);
                EXPECT_LT(health.Value(), health.FullValue()) << "untouched after 15 s";
                World().CloseScene(World().ActiveSceneId());
                World().SetActiveScene(World().CreateScene("Again"));
            }
}

} // namespace
} // namespace Testing
