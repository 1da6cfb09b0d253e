/*
 * Checks how a user record is created, checked, stored and loaded again. A new record takes its
 * cohort fields from the analytics clock, and Populate turns the record into an ordered list of
 * keys. Loading replaces a stored record that is invalid or unreadable with a new one and logs
 * which of the two it was.
 */
#include "TarnModules/Analytics/AnalyticsUserData.h"

#include "Engine/Platform/PlayerPrefs.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

namespace
{

namespace A = TarnModules::Analytics;

struct DateCase
{
    double unixSeconds;
    int weekday;
    int dayOfYear;
    int week;
    const char* day;
};

class CohortDateTest : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(CohortDateTest, ANewRecordTakesItsCohortFromTheUtcDate)
{
    const DateCase c = GetParam();
    A::CustomTimeProvider clock(A::UtcDateTime::FromUnixSeconds(c.unixSeconds));
    // The clock is a local behind a global pointer, so it is set just for the creation of the
    // record and cleared before the checks.
    A::AnalyticsClock::Set(&clock);
    A::AnalyticsUserData record;
    record.InitializeUserData();
    A::AnalyticsClock::Set(nullptr);
    EXPECT_EQ(record.cohortWeekday, c.weekday);
    EXPECT_EQ(record.cohortDayNumber, c.dayOfYear);
    EXPECT_EQ(record.cohortWeekNumber, c.week);
    EXPECT_EQ(record.cohortDay, c.day);
    EXPECT_EQ(A::UtcDateTime::FromStored(record.cohortDateTime), clock.Time());
    // The shift leaves just the topmost bits. FromStored, checked above, has to return the right
    // time in spite of this mark.
    EXPECT_EQ(record.cohortDateTime >> 62, 1) << "stored as a UTC date-time";
}

// Weeks start on Monday and the days before the first Monday form week 1. In 2027 that Monday is
// day 4, so day 3 is in week 1, day 4 in week 2, and day 365 in week 2 + 361 / 7 = 53.
INSTANTIATE_TEST_SUITE_P(Dates, CohortDateTest,
                         ::testing::Values(DateCase{1798934400.0, 7, 3, 1, "2027-01-03"},          // Sunday
                                           DateCase{1799020800.0 + 3600.0, 1, 4, 2, "2027-01-04"}, // Monday
                                           DateCase{1798761600.0, 5, 1, 1, "2027-01-01"},          // a Friday
                                           DateCase{1830297600.0 - 1.0, 5, 365, 53,
                                                    "2027-12-31"},                           // last second
                                           DateCase{951782400.0, 2, 60, 10, "2000-02-29"})); // leap day

TEST(AnalyticsUserDataTest, DeviceTypeFollowsTheScreenDiagonal)
{
    // The diagonal in pixels is divided by the density: the root of 1080² + 1920² is about 2203,
    // and 2203 / 400 is about 5.5.
    EXPECT_EQ(A::AnalyticsUserData::GetDeviceType(1080, 1920, 400.0f), "phone"); // about 5.5 inches
    EXPECT_EQ(A::AnalyticsUserData::GetDeviceType(1600, 2560, 200.0f), "tab");   // about 15 inches
}

TEST(AnalyticsUserDataTest, AFirstRecordIsValidAndPopulatesItsKeysInOrder)
{
    A::AnalyticsUserData record;
    record.InitializeUserData();
    ASSERT_TRUE(record.IsValid());
    A::AnalyticsDictionary keys;
    record.Populate(keys);
    ASSERT_EQ(keys.Size(), 17u);
    EXPECT_EQ(keys[0].first, "app");
    EXPECT_EQ(keys[16].first, "analytics_module_version");
    // A new record has no session yet; the count rises when one is started. std::get also checks
    // the type, as it throws on any other.
    EXPECT_EQ(std::get<int32_t>(*keys.Find("session")), 0);
    EXPECT_EQ(std::get<std::string>(*keys.Find("uuid")), record.deviceId);
}

TEST(AnalyticsUserDataTest, AStoredRecordWithANegativeSessionCountIsReplaced)
{
    Testing::LogCapture log;
    A::AnalyticsUserData bad;
    bad.InitializeUserData();
    bad.preferencesKey = "UserDataTest";
    bad.sessionCount = -1;
    // A date no new record can have, so its absence after loading shows that the whole record was
    // replaced and not just the count.
    bad.cohortDay = "1999-01-01";
    bad.Save();
    const auto loaded = A::UserDataLoader::Load<A::AnalyticsUserData>("UserDataTest");
    EXPECT_EQ(loaded->sessionCount, 0);
    EXPECT_NE(loaded->cohortDay, "1999-01-01") << "a new cohort";
    EXPECT_TRUE(log.Contains("session is invalid :: -1"));
    EXPECT_TRUE(log.Contains("Old user, but data is not valid!"));
    EXPECT_FALSE(log.Contains(loaded->deviceId)) << "identifiers are masked in the log";

    // Valid JSON with a text where a number belongs: this fails while reading, before the validity
    // check is reached.
    Engine::PlayerPrefs::SetString("UserDataTest", "{\"sessionCount\":\"many\"}");
    (void)A::UserDataLoader::Load<A::AnalyticsUserData>("UserDataTest");
    EXPECT_TRUE(log.Contains("Old user, but serialization failed!"));
}

} // namespace
