#include "GameModules/Frame/EventBus.h"

#include <gtest/gtest.h>

namespace
{
struct Ping
{
    int value = 0;
};

TEST(EventBusTest, PostReachesSubscribersInOrder)
{
    Game::DefaultEventBus bus(false);
    std::vector<int> seen;
    auto a = bus.Subscribe<Ping>([&](const Ping& p) { seen.push_back(p.value); });
    auto b = bus.Subscribe<Ping>([&](const Ping& p) { seen.push_back(p.value * 10); });
    bus.Post(Ping{2});
    EXPECT_EQ(seen, (std::vector<int>{2, 20}));
    EXPECT_TRUE(a->Unsubscribe());
    EXPECT_FALSE(a->Unsubscribe());
}
} // namespace
