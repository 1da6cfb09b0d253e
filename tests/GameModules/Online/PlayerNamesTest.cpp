/*
 * Checks the fixed list of nicknames and the two ways of drawing from it: a batch without repeats
 * and single picks that may repeat.
 */
#include "GameModules/Online/PlayerNames.h"

#include "Engine/Core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>

namespace
{

using Game::PlayerNames;

TEST(PlayerNamesTest, TheListHolds420DistinctNicknames)
{
    const auto& names = PlayerNames::Names();
    EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 420u);
    // Allows 1 to 12 characters, so an empty or lower-case name fails.
    const std::regex nickname("[A-Z0-9 _-]{1,12}");
    for (const std::string_view name : names)
        EXPECT_TRUE(std::regex_match(std::string(name), nickname)) << name;
    for (const char* known : {"AARON", "HEDGEHOG", "STARFOX"})
        EXPECT_NE(std::find(names.begin(), names.end(), known), names.end()) << known;
}

TEST(PlayerNamesTest, RandomNamesAreDistinctAndFromTheList)
{
    // A fixed seed makes the picks repeatable from run to run.
    Engine::Random::Seed(3);
    struct Case
    {
        int asked;
        size_t given;
    };
    // The count is clamped to the list: -2 gives 0 names and 500 gives 420, since a batch holds no
    // duplicates.
    for (const Case c : {Case{0, 0}, Case{-2, 0}, Case{1, 1}, Case{5, 5}, Case{420, 420}, Case{500, 420}})
    {
        const std::vector<std::string> names = PlayerNames::GetRandomNames(c.asked);
        EXPECT_EQ(names.size(), c.given) << c.asked;
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << c.asked;
    }
    const auto& list = PlayerNames::Names();
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i)
    {
        const std::string name = PlayerNames::GetRandomName();
        EXPECT_NE(std::find(list.begin(), list.end(), name), list.end());
        seen.insert(name);
    }
    // Each name is missed with a chance of (419/420)^2000, under 1%, so about 416 distinct names
    // are expected and 350 leaves ample room.
    EXPECT_GT(seen.size(), 350u) << "2000 uniform picks reach nearly every name";
}

} // namespace
