// The bomb's ring and pointer in a match scene: they follow it upright, take the colour of
// the side towing it, and go away with it.
#include "Game/Presentation/BombMarker.h"

#include "Engine/Render/Material.h"
#include "Game/Match/Bomb.h"
#include "Game/Match/GameWinConditions.h"
#include "Game/Presentation/MatchVisuals.h"
#include "tests/Game/Match/MatchFixture.h"

#include <cmath>

namespace Testing
{
namespace
{

class BombMarkerTest : public MatchTest
{
protected:
    Game::BombMarker* Marker()
    {
        std::vector<Game::BombMarker*> found;
        World().FindObjectsOfType(found);
        return found.size() == 1 ? found[0] : nullptr;
    }
};

TEST_F(BombMarkerTest, TheMarkerFollowsTheBombInItsTowersColourAndGoesWithIt)
{
    BuildMatch();
    RunFrames(1);
    Game::BombMarker* marker = Marker();
    ASSERT_NE(marker, nullptr);
    ASSERT_TRUE(marker->material);
    EXPECT_EQ(Game::PlayerId::Neutral, marker->ShownSide());
    EXPECT_EQ(Game::Visuals::Palette::BombNeutral, marker->material->GetColor());

    Launch(Def(SKIFF), {0.0f, 0.0f, -1.6f}, Game::PlayerId::LocalPlayer);
    for (int i = 0; i < 300 && !m_match.bomb->IsAttached(); ++i)
        RunFrames(1);
    ASSERT_TRUE(m_match.bomb->IsAttached());
    RunFrames(60);
    EXPECT_EQ(Game::Visuals::Palette::Player, marker->material->GetColor()) << "the tower's blue";
    const Engine::Vector3 bomb = m_match.bomb->GetTransform().Position();
    const Engine::Vector3 ring = marker->ring->GetTransform().Position();
    const Engine::Vector3 pointer = marker->pointer->GetTransform().Position();
    EXPECT_NEAR(bomb.x, ring.x, 1e-4f);
    EXPECT_NEAR(bomb.z, ring.z, 1e-4f);
    EXPECT_NEAR(marker->ringHeight, ring.y, 1e-4f) << "on the water, over the crests";
    EXPECT_NEAR(bomb.z, pointer.z, 1e-4f);
    EXPECT_GT(pointer.y, bomb.y + marker->pointerHeight - marker->bobAmplitude - 1e-3f);
    // Upright whatever the hull does: the ring never tilts.
    EXPECT_NEAR(1.0f, glm::dot(marker->ring->GetTransform().Up(), Engine::Vectors::Up), 1e-4f);

    m_match.winConditions->OnGameFinished(true); // the bomb explodes and goes
    RunFrames(2);
    EXPECT_EQ(nullptr, Marker());
}

} // namespace
} // namespace Testing
