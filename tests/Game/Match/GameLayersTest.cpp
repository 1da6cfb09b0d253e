/*
 * Checks that registering the game layers gives each name its expected index and sets which pairs
 * of layers collide. Each test registers the layers itself before it queries them.
 */
#include "Game/Match/GameLayers.h"

#include "Engine/Physics/Physics.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

namespace
{

class GameLayersTest : public Testing::WorldTest
{
};

TEST_F(GameLayersTest, NamesTheGameLayers)
{
    Game::RegisterGameLayers();
    EXPECT_EQ(Engine::Layers::NameToLayer("Ship"), Game::GameLayers::Ship);
    EXPECT_EQ(Engine::Layers::NameToLayer("Bomb"), Game::GameLayers::Bomb);
    EXPECT_EQ(Engine::Layers::NameToLayer("Projectile"), Game::GameLayers::Projectile);
    EXPECT_EQ(Engine::Layers::NameToLayer("Water"), Game::GameLayers::Water);
    EXPECT_EQ(Engine::Layers::NameToLayer("Border"), Game::GameLayers::Border);
    EXPECT_EQ(Engine::Layers::NameToLayer("Dock"), Game::GameLayers::Dock);
}

TEST_F(GameLayersTest, CollisionMatrix)
{
    Game::RegisterGameLayers();
    using L = Game::GameLayers;
    struct Pair
    {
        int a;
        int b;
        bool collide;
    };
    // Each pair is listed in one order; the loop checks the reverse order by comparing the two
    // lookups.
    const Pair pairs[] = {{L::Ship, L::Ship, true},        {L::Ship, L::Bomb, true},
                          {L::Ship, L::Projectile, true},  {L::Ship, L::Border, true},
                          {L::Bomb, L::Border, true},      {L::Projectile, L::Projectile, false},
                          {L::Water, L::Ship, false},      {L::Dock, L::Ship, false},
                          {L::Dock, L::Projectile, false}, {L::Border, L::Border, false}};
    for (const Pair& p : pairs)
    {
        // The engine stores which pairs are ignored, so the answer is negated before it is
        // compared with collide. The layer names are printed on failure, as the loop gives no
        // other hint of the pair.
        EXPECT_EQ(!Engine::Physics::GetIgnoreLayerCollision(p.a, p.b), p.collide)
            << Engine::Layers::Name(p.a) << " / " << Engine::Layers::Name(p.b);
        EXPECT_EQ(Engine::Physics::GetIgnoreLayerCollision(p.a, p.b),
                  Engine::Physics::GetIgnoreLayerCollision(p.b, p.a));
    }
}

} // namespace
