/*
 * Checks when the request for the player's country code is repeated, what it leaves in the player
 * preferences and how a stored code serves the next start. The pauses are measured in game time
 * against a port without a listener, while the answers come from a real backend process, started
 * with or without a table entry for the caller's address.
 */
#include "GameModules/Backend/OrbisGeoLocation.h"

#include "Engine/Core/Time.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "tests/GameModules/Backend/BackendTestFixture.h"
#include "tests/Support/NavalBackendProcess.h"

#include <gtest/gtest.h>

namespace
{

using namespace Game;

// Has to equal the key that the tested class uses, as the tests read and preset the stored code
// through it.
constexpr const char* KEY = "Orbis_stored_geo_location";

class OrbisGeoLocationTest : public Testing::BackendTest
{
};

TEST_F(OrbisGeoLocationTest, WithoutAnAnswerItRetriesAfterDoublingPausesUpToTenMinutes)
{
    UseBackend("http://127.0.0.1:1/"); // nobody listens
    OrbisGeoLocation geo;
    EXPECT_FALSE(geo.hasCountryCode());
    // The first entry stands for the request sent on construction, so a time is added only once
    // the counter exceeds the number of entries.
    std::vector<double> sentAt{Engine::Time::GameTimePrecise()};
    while (sentAt.size() < 10)
    {
        RunFrames(1);
        if (geo.RequestsSent() > static_cast<int>(sentAt.size()))
            sentAt.push_back(Engine::Time::GameTimePrecise());
        // The nine pauses add up to 1835 seconds, so this limit is reached only if the requests
        // stop coming.
        ASSERT_LT(Engine::Time::GameTimePrecise(), 3000.0);
    }
    // The pause doubles from 5 to 320. The next step would be 640 and is held at 600.
    const double expected[] = {5, 10, 20, 40, 80, 160, 320, 600, 600};
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        // The pause starts when the refused request has come back, a frame or two later.
        EXPECT_GE(sentAt[i + 1] - sentAt[i], expected[i]) << i;
        EXPECT_LT(sentAt[i + 1] - sentAt[i], expected[i] + 1.0) << i;
    }
    EXPECT_FALSE(geo.hasCountryCode());
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey(KEY));
}

TEST_F(OrbisGeoLocationTest, AnAnswerIsStoredAndKnownAtOnceNextTimeWithoutRetries)
{
    {
        // The request comes from the loopback address, which lies in the range given here, so the
        // server answers DE.
        Testing::NavalBackendProcess server(
            {"--db", (m_folder.Path() / "b.sqlite").string(), "--geo-entry", "127.0.0.0/8=DE"});
        UseBackend(server.BaseUrl());
        OrbisGeoLocation geo;
        ASSERT_TRUE(RunUntil([&] { return geo.hasCountryCode(); }));
        EXPECT_EQ(geo.countryCode(), "DE");
        EXPECT_EQ(Engine::PlayerPrefs::GetString(KEY), "DE");
        EXPECT_TRUE(m_log.Contains("Region request finished, success = True"));
    }
    UseBackend("http://127.0.0.1:1/");
    OrbisGeoLocation offline;
    EXPECT_TRUE(offline.hasCountryCode());
    EXPECT_EQ(offline.countryCode(), "DE");
    // With pauses of 5 and 10 seconds, two retries would fall within this time.
    RunSeconds(30.0);
    EXPECT_EQ(offline.RequestsSent(), 1); // a known code needs no retry
    EXPECT_TRUE(m_log.Contains("Region request finished, success = False"));
}

TEST_F(OrbisGeoLocationTest, AnEmptyAnswerChangesNothingAndEndsTheAttempts)
{
    Engine::PlayerPrefs::SetString(KEY, "FR");
    Testing::NavalBackendProcess server({"--db", (m_folder.Path() / "b.sqlite").string()}); // no table entry
    UseBackend(server.BaseUrl());
    OrbisGeoLocation geo;
    EXPECT_EQ(geo.countryCode(), "FR");
    ASSERT_TRUE(RunUntil([&] { return m_log.Contains("Region request finished, success = True"); }));
    RunSeconds(30.0);
    EXPECT_EQ(geo.countryCode(), "FR");
    EXPECT_EQ(Engine::PlayerPrefs::GetString(KEY), "FR");
    EXPECT_EQ(geo.RequestsSent(), 1);

    Engine::PlayerPrefs::DeleteKey(KEY);
    OrbisGeoLocation unknown; // nothing stored, nothing answered: still no retry after an empty answer
    ASSERT_TRUE(RunUntil([&] { return unknown.RequestsSent() == 1 && m_log.Lines().size() > 0; }));
    RunSeconds(30.0);
    EXPECT_FALSE(unknown.hasCountryCode());
    EXPECT_EQ(unknown.RequestsSent(), 1);
}

} // namespace
