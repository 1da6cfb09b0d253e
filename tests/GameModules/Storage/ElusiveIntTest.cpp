/*
 * Checks an integer that is kept masked in memory, the concealer that does the masking and the
 * converter that carries it to and from JSON. The masked form is read next to the plain one, so
 * the tests see both that Get undoes the mask and that the mask changes between sets. Copies and
 * moves must leave each object able to read and set on its own. The JSON tests expect plain
 * numbers outside, with unusable input falling back to the value already held.
 */
#include "GameModules/Storage/ElusiveInt.h"

#include "GameModules/Storage/ElusiveIntJsonConverter.h"
#include "GameModules/Storage/RecordJson.h"
#include "tests/GameModules/Storage/StorageTestRecords.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace
{

using Game::ElusiveInt;
using Game::ElusiveIntJsonConverter;

TEST(ElusiveIntTest, ReadsBackEverySetWhileTheMaskMoves)
{
    ElusiveInt value;
    EXPECT_EQ(value.Get(), 0);
    value.Set(5);
    EXPECT_EQ(value.Get(), 5);
    std::set<int32_t> masks;
    // Nine sets of one number, so a different masked value can only come from a different mask.
    // With eight offsets walked in a ring, the ninth set repeats the first mask and the set stops
    // at 8.
    for (int32_t v : {5, 5, 5, 5, 5, 5, 5, 5, 5})
    {
        value.Set(v);
        EXPECT_EQ(value.Get(), v);
        masks.insert(value.MaskedValue());
        EXPECT_NE(value.MaskedValue(), v);
    }
    EXPECT_EQ(masks.size(), 8u); // one mask per offset of the table
    for (int32_t v : {INT_MAX, INT_MIN, -1, 0})
    {
        value.Set(v);
        EXPECT_EQ(value.Get(), v);
    }
}

TEST(ElusiveIntTest, ConcealerStepsThroughItsTableInOrder)
{
    Game::IntConcealer concealer;
    // A new concealer stands at index 0 and Refresh steps before it is used, so the first index
    // seen is 1. Index 0 comes up only after 7, when the table wraps.
    for (int expected : {1, 2, 3, 4, 5, 6, 7, 0, 1})
    {
        concealer.Refresh();
        EXPECT_EQ(concealer.OffsetIndex(), expected);
        EXPECT_EQ(concealer.Reveal(concealer.Conceal(INT_MAX)), INT_MAX);
    }
}

TEST(ElusiveIntTest, CopiesAreIndependent)
{
    ElusiveInt a(7);
    ElusiveInt b = a;
    b.Set(8);
    EXPECT_EQ(a.Get(), 7);
    EXPECT_EQ(b.Get(), 8);
    a = b;
    EXPECT_EQ(a.Get(), 8);
}

// A moved-from value is still a value: it reads back, and what is set on it stays masked.
TEST(ElusiveIntTest, MovedFromValueReadsAndMasksItsNextSet)
{
    ElusiveInt source(41);
    ElusiveInt moved(std::move(source));
    EXPECT_EQ(moved.Get(), 41);
    EXPECT_EQ(source.Get(), 41); // NOLINT(bugprone-use-after-move): what this test is about
    source.Set(1000);
    EXPECT_EQ(source.Get(), 1000);
    EXPECT_NE(source.MaskedValue(), 1000);

    ElusiveInt assigned(5);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.Get(), 41);
    moved.Set(77); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(moved.Get(), 77);
    EXPECT_NE(moved.MaskedValue(), 77);

    std::vector<ElusiveInt> grown;
    for (int i = 0; i < 20; ++i)
        grown.emplace_back(i); // moves every element on each reallocation
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(grown[static_cast<size_t>(i)].Get(), i);
}

struct TokenCase
{
    nlohmann::json token;
    // Empty means that ReadJson gets a null pointer, so the fallback is 0 instead of an earlier
    // value.
    std::optional<int32_t> existing;
    int32_t expected;
};

TEST(ElusiveIntJsonConverterTest, ReadsNumberTextOrKeepsTheExistingValue)
{
    // Text is trimmed and 12.0 counts as whole. 12.5 has a fraction and 99999999999 does not fit
    // 32 bits, so both leave the existing 4 in place.
    const TokenCase cases[] = {
        {12, std::nullopt, 12},
        {"12", std::nullopt, 12},
        {" -40 ", 3, -40},
        {12.0, 3, 12},
        {nullptr, 4, 4},
        {nullptr, std::nullopt, 0},
        {"abc", 4, 4},
        {"99999999999", 4, 4},
        {12.5, 4, 4},
        {true, std::nullopt, 0},
        {nlohmann::json::array(), 6, 6},
    };
    for (const auto& c : cases)
    {
        const std::optional<ElusiveInt> existing =
            c.existing ? std::optional<ElusiveInt>(*c.existing) : std::optional<ElusiveInt>();
        EXPECT_EQ(ElusiveIntJsonConverter::ReadJson(c.token, existing ? &*existing : nullptr).Get(),
                  c.expected)
            << c.token.dump();
    }
}

TEST(ElusiveIntJsonConverterTest, WritesAPlainInteger)
{
    nlohmann::json out;
    ElusiveIntJsonConverter::WriteJson(out, nullptr);
    EXPECT_EQ(out, 0);
    const ElusiveInt value(-77);
    ElusiveIntJsonConverter::WriteJson(out, &value);
    EXPECT_EQ(out, -77);

    // The record's own macro must also write the number itself, not the mask or its offset.
    Game::TestProfile profile;
    profile.coins.Set(INT_MAX);
    EXPECT_EQ(nlohmann::json::parse(Game::RecordJson::Write(profile)).at("coins"), INT_MAX);
}

} // namespace
