#include "tools/navalrealtime/SqlFilter.h"

#include <gtest/gtest.h>

namespace
{

using NavalRealtime::SqlFilter;
using Realtime::Table;

TEST(SqlFilterTest, FiltersMatchAsSqlWould)
{
    const Table room{{"C0", "abc"}, {"C1", 5}, {"C2", "it's"}, {"X", "hidden"}};
    struct Case
    {
        const char* filter;
        bool matches;
    };
    const Case cases[] = {
        {"", true},
        {"C0 = 'abc'", true},
        {"c0 == 'abc'", true},
        {"C0 != 'abc'", false},
        {"C0 <> 'xyz'", true},
        {"C0 != 'x' AND C0 != 'y'", true},
        {"C0 != 'x' AND C0 != 'abc'", false},
        {"C0 = 'x' OR C1 = 5", true},
        {"C1 > 4 AND C1 <= 5", true},
        {"C1 < 5", false},
        {"4 < C1", true}, // the literal on the left
        {"NOT C0 = 'abc'", false},
        {"not (C0 = 'x' or C1 >= 6)", true},
        {"C2 = 'it''s'", true},                  // a quote inside a text
        {"C0 = 'x' AND C1 = 5 OR C1 = 5", true}, // AND binds tighter than OR
        {"C0 = 'x' AND (C1 = 5 OR C1 = 5)", false},
        // SQL's unknowns: a missing property or a text against a number never matches,
        // and NOT of unknown is unknown too.
        {"C3 = 'abc'", false},
        {"C3 != 'abc'", false},
        {"NOT C3 = 'abc'", false},
        {"C3 = 'abc' OR C1 = 5", true},
        {"C1 = 'abc'", false},
        {"C0 = 5", false},
    };
    for (const Case& c : cases)
    {
        std::string error;
        const std::optional<SqlFilter> filter = SqlFilter::Parse(c.filter, &error);
        ASSERT_TRUE(filter) << c.filter << ": " << error;
        EXPECT_EQ(filter->Matches(room), c.matches) << c.filter;
    }
}

TEST(SqlFilterTest, OnlyListedPropertiesNamedC0ToC9AreSeen)
{
    // "X" is in the table but no filter can name it.
    std::string error;
    EXPECT_FALSE(SqlFilter::Parse("X = 'hidden'", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(SqlFilter::Parse("C10 = 1"));
}

TEST(SqlFilterTest, AnythingOutsideTheSubsetIsRefused)
{
    const char* refused[] = {
        "C0 = 'x'; DROP TABLE rooms",
        "C0 = 'x' --",
        "C0 = 'unclosed",
        "(C0 = 'x'",
        "C0 = 'x')",
        "C0 'x'",
        "C0 = C1",
        "'a' = 'b'",
        "C0 = 1.5",
        "C0 LIKE 'x%'",
        "C0 = 'x' AND",
        "OR C0 = 'x'",
        "C0 = 99999999999999999999999",
        "C0 IN ('a', 'b')",
    };
    for (const char* filter : refused)
        EXPECT_FALSE(SqlFilter::Parse(filter)) << filter;
}

TEST(SqlFilterTest, HostileSizesEndInErrorsNotInDeepStacks)
{
    std::string deep(SqlFilter::MAX_DEPTH + 1, '(');
    deep += "C0 = 1" + std::string(SqlFilter::MAX_DEPTH + 1, ')');
    EXPECT_FALSE(SqlFilter::Parse(deep));
    std::string nots;
    for (int i = 0; i <= SqlFilter::MAX_DEPTH; ++i)
        nots += "NOT ";
    EXPECT_FALSE(SqlFilter::Parse(nots + "C0 = 1"));
    EXPECT_FALSE(SqlFilter::Parse(std::string(SqlFilter::MAX_LENGTH + 1, ' ')));

    // Fifteen banned rooms, the longest filter the game sends, is well inside the limits.
    std::string banned;
    for (int i = 0; i < 15; ++i)
        banned += std::string(i ? " AND " : "") + "C0 != '00000000-0000-0000-0000-0000000000" +
                  std::to_string(10 + i) + "'";
    const auto filter = SqlFilter::Parse(banned);
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->Matches(Table{{"C0", "fresh"}}));
    EXPECT_FALSE(filter->Matches(Table{{"C0", "00000000-0000-0000-0000-000000000017"}}));
}

} // namespace
