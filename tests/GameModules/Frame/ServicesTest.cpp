/*
 * Checks a static registry that keeps one service per exact type. Set shares ownership and
 * replaces or, given null, removes the entry, while SetUnowned only refers to an object that the
 * engine world owns. Both fixtures clear the registry when a test ends, because its entries would
 * otherwise reach the next one.
 */
#include "GameModules/Frame/Services.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "GameModules/Frame/EventBus.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

namespace
{

using Game::Services;

struct IGreeter
{
    virtual ~IGreeter() = default;
};
struct Greeter : IGreeter
{
};

class ServicesTest : public ::testing::Test
{
protected:
    ~ServicesTest() override { Services::Clear(); }
};

TEST_F(ServicesTest, UnregisteredTypeAnswersNull)
{
    EXPECT_EQ(Services::Get<IGreeter>(), nullptr);
    EXPECT_FALSE(Services::Has<IGreeter>());
}

TEST_F(ServicesTest, SetNullUnregisters)
{
    Services::Set<IGreeter>(std::make_shared<Greeter>());
    ASSERT_TRUE(Services::Has<IGreeter>());
    Services::Set<IGreeter>(nullptr);
    EXPECT_FALSE(Services::Has<IGreeter>());
    EXPECT_EQ(Services::Get<IGreeter>(), nullptr);
}

TEST_F(ServicesTest, SetAgainReplaces)
{
    auto x = std::make_shared<Greeter>();
    auto y = std::make_shared<Greeter>();
    Services::Set<IGreeter>(x);
    Services::Set<IGreeter>(y);
    EXPECT_EQ(Services::Get<IGreeter>(), y.get());
    EXPECT_EQ(Services::GetShared<IGreeter>(), y);
}

TEST_F(ServicesTest, KeysAreExactTypes)
{
    Services::Set<Game::IEventBus>(std::make_shared<Game::DefaultEventBus>(false));
    EXPECT_NE(Services::Get<Game::IEventBus>(), nullptr);
    // The object is a DefaultEventBus, but it was stored under the interface, and the key alone
    // decides the lookup.
    EXPECT_EQ(Services::Get<Game::DefaultEventBus>(), nullptr);

    Services::Set<Greeter>(std::make_shared<Greeter>());
    // The other direction: an entry for Greeter does not answer for its base IGreeter.
    EXPECT_EQ(Services::Get<IGreeter>(), nullptr);
}

struct IPlayer
{
    virtual ~IPlayer() = default;
};
class PlayerComponent final : public Engine::Component, public IPlayer
{
};

class ServicesWorldTest : public Testing::WorldTest
{
protected:
    // Clears before the WorldTest base goes, while the world that unowned entries point into still
    // exists.
    ~ServicesWorldTest() override { Services::Clear(); }
};

TEST_F(ServicesWorldTest, UnownedEngineObjectAnswersNullOnceDestroyed)
{
    auto& object = Engine::GameObject::Create("Holder");
    auto& player = object.AddComponent<PlayerComponent>();
    Services::SetUnowned<IPlayer>(&player);
    EXPECT_EQ(Services::Get<IPlayer>(), static_cast<IPlayer*>(&player));
    EXPECT_EQ(Services::GetShared<IPlayer>(), nullptr); // the world owns it, not the registry
    // From here on player dangles. The test asks only by type, and the registry has to notice the
    // destruction by itself.
    Engine::DestroyImmediate(object);
    EXPECT_EQ(Services::Get<IPlayer>(), nullptr);
    EXPECT_FALSE(Services::Has<IPlayer>());
}

} // namespace
