/*
 * Tests the request logic without a network: JSON text goes straight into BackendService::Call,
 * over a real SQLite file in a temporary folder. Register creates a player by logging in with
 * empty credentials, and the identity it returns is what Report and Fetch send along. The service
 * reads its time from m_now, so a test moves the clock by assigning it and can hit a week's
 * boundary to the second. Week numbering and the address table also have tests that need no
 * database.
 */
#include "tools/navalbackend/BackendService.h"

#include "tests/Support/FileFaults.h"
#include "tools/navalbackend/SqliteBackendStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{

using namespace NavalBackend;
using nlohmann::json;

// This is 20458 whole days after the epoch, so adding multiples of 86400 stays on UTC midnights
// and adding 7 * 86400 gives the next Monday.
constexpr int64_t MONDAY = 1767571200; // 2026-01-05 00:00:00 UTC, a Monday

class BackendServiceTest : public ::testing::Test
{
protected:
    // The clock lambda reads m_now at each call instead of copying it, so a later assignment takes
    // effect at once. The geo table of this service is empty.
    BackendServiceTest() : m_store(DatabasePath()), m_service(m_store, GeoTable(), [this] { return m_now; })
    {
    }

    std::string DatabasePath() const { return (m_folder.Path() / "backend.sqlite").string(); }

    // Adds the protocol version, sends the body and returns the parsed answer. It parses refusals
    // as well, so callers can pass an expected 403 and ignore the result. A wrong status is
    // recorded as a failure but does not stop the test.
    json Call(const std::string& function, json body, int expectedStatus = 200)
    {
        body["protocol_version"] = 2;
        const Reply reply = m_service.Call(function, body.dump());
        EXPECT_EQ(reply.status, expectedStatus) << function << ": " << reply.body;
        return json::parse(reply.body);
    }
    // What login answered, not what was asked for: the name is the stored one, which may differ
    // from the name given.
    struct Player
    {
        std::string uuid, secret, name;
    };
    Player Register(const std::string& name)
    {
        const json answer = Call("login", {{"uuid", ""}, {"secret", ""}, {"name", name}});
        return {answer.at("uuid"), answer.at("secret"), answer.at("name")};
    }
    // The won and lost values are the player's running totals, not the games since the last
    // report. The last argument tells how the latest game ended and drives the streaks.
    json Report(const Player& p, int won, int lost, const char* last, int expectedStatus = 200)
    {
        return Call("reportWeeklyLeaderboard",
                    {{"uuid", p.uuid},
                     {"secret", p.secret},
                     {"data", {{"won", won}, {"lost", lost}, {"lastMatchResult", last}}}},
                    expectedStatus);
    }
    // The zero totals sent along must not be taken for a report; tests fetch between reports and
    // still expect the stored counts.
    json Fetch(const Player& p, int count = 100, int expectedStatus = 200)
    {
        return Call(
            "getWeeklyLeaderboard",
            {{"uuid", p.uuid}, {"secret", p.secret}, {"count", count}, {"data", {{"won", 0}, {"lost", 0}}}},
            expectedStatus);
    }

    // The order of these members matters. The folder must exist before the store opens its file in
    // it, and the store before the service that uses it; destruction then runs the other way
    // round.
    Testing::ScopedTempFolder m_folder;
    int64_t m_now = MONDAY + 3600;
    SqliteBackendStore m_store;
    BackendService m_service;
};

TEST_F(BackendServiceTest, RegistrationIssuesDistinctIdentitiesAndKeepsOnlyADigestOfTheSecret)
{
    // Both players take the same name on purpose: a name does not identify anyone, only the uuid
    // does.
    const Player a = Register("Alice");
    const Player b = Register("Alice");
    EXPECT_NE(a.uuid, b.uuid);
    EXPECT_NE(a.secret, b.secret);
    // A uuid in text form has 32 hex digits and 4 hyphens. The version digit opens the third
    // group, at index 8 + 1 + 4 + 1 = 14.
    EXPECT_EQ(a.uuid.size(), 36u);
    EXPECT_EQ(a.uuid[14], '4'); // version 4
    EXPECT_GE(a.secret.size(), 32u);
    EXPECT_EQ(a.name, "Alice");

    // Searching the raw bytes of the file finds a secret stored as text in whatever table or
    // column, without knowing the schema.
    std::ifstream file(DatabasePath(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    EXPECT_EQ(bytes.str().find(a.secret), std::string::npos);
    EXPECT_EQ(bytes.str().find(b.secret), std::string::npos);
}

TEST_F(BackendServiceTest, LoginChecksTheSecretAndRenames)
{
    const Player alice = Register("Alice");
    json answer = Call("login", {{"uuid", alice.uuid}, {"secret", alice.secret}, {"name", "Alicia"}});
    EXPECT_EQ(answer.at("uuid"), alice.uuid);
    EXPECT_EQ(answer.at("secret"), alice.secret);
    EXPECT_EQ(answer.at("name"), "Alicia");
    // An empty name keeps the stored one.
    answer = Call("login", {{"uuid", alice.uuid}, {"secret", alice.secret}, {"name", ""}});
    EXPECT_EQ(answer.at("name"), "Alicia");

    // A wrong secret and an unknown uuid both give 403, so the status does not tell which one was
    // wrong. An empty secret beside a known uuid is refused as well, not treated as a new
    // registration.
    Call("login", {{"uuid", alice.uuid}, {"secret", alice.secret + "x"}, {"name", "Mallory"}}, 403);
    Call("login", {{"uuid", alice.uuid}, {"secret", ""}, {"name", "Mallory"}}, 403);
    Call("login", {{"uuid", "00000000-0000-4000-8000-000000000000"}, {"secret", alice.secret}}, 403);
    Fetch({alice.uuid, "wrong", ""}, 100, 403);
    Report({"nobody", alice.secret, ""}, 1, 0, "won", 403);
    // The name may be left out altogether. Getting Alicia back also shows that the refused logins
    // above did not rename the player.
    EXPECT_EQ(Call("login", {{"uuid", alice.uuid}, {"secret", alice.secret}}).at("name"), "Alicia");
}

TEST_F(BackendServiceTest, NamesAreCleanedAndANamelessPlayerGetsOne)
{
    struct Case
    {
        std::string given, stored;
    };
    // Outer spaces and control characters go, and at most 32 characters stay. The last row has 31
    // letters and two accented ones of two bytes each: one accented letter still fits, which makes
    // 32 characters in 33 bytes. The literal with the control character is split because the b
    // after it would otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"  Bob  ", "Bob"},
        {"A\x01"
         "b\tc\x7f",
         "Abc"},
        {std::string(40, 'x'), std::string(32, 'x')},
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"}, // characters, not bytes, are counted
        {std::string(31, 'y') + "\xc3\xa9\xc3\xa9", std::string(31, 'y') + "\xc3\xa9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackendService::CleanName(c.given), c.stored) << c.given;
    // Spaces alone clean to an empty name. At registration there is no stored name to keep, so the
    // service makes one up.
    const Player nameless = Register("   ");
    EXPECT_EQ(nameless.name.rfind("Sailor ", 0), 0u) << nameless.name;
}

TEST_F(BackendServiceTest, EveryRequestMustCarryTheCurrentProtocolVersion)
{
    // The version is missing, too old, too new, and the right number written as text: the type has
    // to match too.
    const json bodies[] = {
        {{"uuid", ""}, {"secret", ""}, {"name", "a"}},
        {{"uuid", ""}, {"secret", ""}, {"name", "a"}, {"protocol_version", 1}},
        {{"uuid", ""}, {"secret", ""}, {"name", "a"}, {"protocol_version", 3}},
        {{"uuid", ""}, {"secret", ""}, {"name", "a"}, {"protocol_version", "2"}},
    };
    // The leaderboard functions get no valid credentials or data here and still answer 505, so the
    // version is checked before either of them.
    for (const char* function : {"login", "getWeeklyLeaderboard", "reportWeeklyLeaderboard"})
        for (const json& body : bodies)
        {
            const Reply reply = m_service.Call(function, body.dump());
            EXPECT_EQ(reply.status, 505) << function << " " << body.dump();
            EXPECT_TRUE(json::parse(reply.body).contains("error"));
        }
}

TEST_F(BackendServiceTest, MalformedRequestsAreRefusedWithAJsonError)
{
    const Player alice = Register("Alice");
    // Starts from valid credentials and the right version, so that a 400 can only come from the
    // extra part and not from a failed login or version check.
    const auto withAuth = [&](json extra)
    {
        json body = {{"uuid", alice.uuid}, {"secret", alice.secret}, {"protocol_version", 2}};
        body.update(extra);
        return body.dump();
    };
    struct Case
    {
        std::string function, body;
    };
    // The oversized body is just one byte over the limit. The last row reports 2^64 - 1 losses,
    // which no signed 64-bit count can hold; it has to be refused rather than wrap round to -1.
    const Case cases[] = {
        {"login", "not json"},
        {"login", "[1,2,3]"},
        {"login", "{\"uuid\": 5, \"protocol_version\": 2}"},
        {"login", std::string(BackendService::MAX_BODY_BYTES + 1, ' ')},
        {"deleteEverything", withAuth(json::object())},
        {"", withAuth(json::object())},
        {"getWeeklyLeaderboard", withAuth({{"count", "many"}})},
        {"getWeeklyLeaderboard", withAuth({{"count", -1}})},
        {"reportWeeklyLeaderboard", withAuth(json::object())},
        {"reportWeeklyLeaderboard", withAuth({{"data", "won"}})},
        {"reportWeeklyLeaderboard", withAuth({{"data", {{"won", 1}, {"lost", 0}}}})},
        {"reportWeeklyLeaderboard",
         withAuth({{"data", {{"won", 1}, {"lost", 0}, {"lastMatchResult", "draw"}}}})},
        {"reportWeeklyLeaderboard",
         withAuth({{"data", {{"won", 1.5}, {"lost", 0}, {"lastMatchResult", "won"}}}})},
        {"reportWeeklyLeaderboard",
         withAuth({{"data", {{"won", -1}, {"lost", 0}, {"lastMatchResult", "won"}}}})},
        {"reportWeeklyLeaderboard",
         withAuth({{"data", {{"won", 1}, {"lost", 18446744073709551615u}, {"lastMatchResult", "won"}}}})},
    };
    for (const Case& c : cases)
    {
        const Reply reply = m_service.Call(c.function, c.body);
        EXPECT_EQ(reply.status, 400) << c.function << " " << c.body.substr(0, 80);
        EXPECT_TRUE(json::parse(reply.body).contains("error")) << reply.body;
    }
    // Nothing of that was counted.
    EXPECT_EQ(Fetch(alice).at("total").at("myData").at("won"), 0);
}

TEST_F(BackendServiceTest, ReportsCountTheGamesBeyondTheStoredTotalsOnce)
{
    const Player p = Register("P");
    struct Step
    {
        int won, lost;
        const char* last;
        int countedWon, countedLost, winStreak, lossStreak;
    };
    // Each row continues from the one before, so their order matters. What counts is the report
    // minus the stored total, and never less than zero. For example, 3/0 after 1/0 counts two wins
    // and lifts the streak from 1 to 3. With 4/2 after 3/1 there is a new win and a new loss in
    // unknown order, so the streak restarts at 1 for the last game. The final 2/1 is below 4/2 and
    // leaves totals and streak alone.
    const Step steps[] = {
        {1, 0, "won", 1, 0, 1, 0},  // a first win
        {1, 0, "won", 0, 0, 1, 0},  // the same report again: nothing new
        {3, 0, "won", 2, 0, 3, 0},  // two reports merged into one
        {3, 1, "lost", 0, 1, 0, 1}, // a loss ends the run
        {4, 2, "won", 1, 1, 1, 0},  // one of each: only the last game's streak is known
        {2, 1, "won", 0, 0, 1, 0},  // totals that went back count nothing
    };
    for (const Step& s : steps)
    {
        const json answer = Report(p, s.won, s.lost, s.last);
        EXPECT_EQ(answer.at("status"), "ok");
        EXPECT_EQ(answer.at("counted").at("won"), s.countedWon) << s.won << "/" << s.lost;
        EXPECT_EQ(answer.at("counted").at("lost"), s.countedLost) << s.won << "/" << s.lost;
        // The streaks are read back through a fetch, so this checks what was stored and not just
        // what the report answered.
        const json me = Fetch(p).at("total").at("myData");
        EXPECT_EQ(me.at("winStreak"), s.winStreak) << s.won << "/" << s.lost;
        EXPECT_EQ(me.at("lossStreak"), s.lossStreak) << s.won << "/" << s.lost;
    }
    const json board = Fetch(p);
    // The counted wins above add up to 1 + 2 + 1 = 4 and the losses to 1 + 1 = 2. The clock never
    // moved, so the week holds the same 4 wins.
    EXPECT_EQ(board.at("total").at("myData").at("won"), 4);
    EXPECT_EQ(board.at("total").at("myData").at("lost"), 2);
    EXPECT_EQ(board.at("week").at("myData").at("won"), 4);
}

TEST_F(BackendServiceTest, RanksByWinsThenFewerLossesThenRegistrationAndAnswersTheAskersPlace)
{
    // The players are registered from left to right, and that order decides ties. The clock stands
    // still meanwhile, so the time of registration could not separate C from D.
    const Player a = Register("A"), b = Register("B"), c = Register("C"), d = Register("D"),
                 idle = Register("Idle");
    Report(a, 2, 5, "won");
    Report(b, 5, 1, "won");
    Report(c, 2, 1, "lost");
    Report(d, 2, 1, "won"); // ties with C, registered later
    const json board = Fetch(idle);
    std::vector<std::string> order;
    for (const json& row : board.at("week").at("top"))
        order.push_back(row.at("name"));
    // B leads with 5 wins. The others have 2 each, so A with 5 losses comes after C and D with 1
    // each, although A registered first.
    EXPECT_EQ(order, (std::vector<std::string>{"B", "C", "D", "A"}));
    EXPECT_EQ(board.at("week").at("myPlace"), 0); // no games: not on the board
    EXPECT_EQ(board.at("week").at("myData").at("name"), "Idle");

    EXPECT_EQ(Fetch(d).at("week").at("myPlace"), 3);
    EXPECT_EQ(Fetch(a).at("total").at("myPlace"), 4);
    const json top2 = Fetch(a, 2);
    EXPECT_EQ(top2.at("week").at("top").size(), 2u);
    EXPECT_EQ(top2.at("week").at("myPlace"), 4); // the place is known beyond the rows asked for
    // A count far above the number of rows is accepted and gives what there is: four players,
    // since Idle has no games.
    EXPECT_EQ(Fetch(a, 100000).at("total").at("top").size(), 4u);
}

TEST_F(BackendServiceTest, TheWeekRollsOverOnMondayMidnightUtcAndTheAllTimeBoardKeepsEverything)
{
    const Player p = Register("P");
    m_now = MONDAY + 7 * 86400 - 1; // Sunday 23:59:59
    Report(p, 3, 1, "won");
    const json before = Fetch(p);
    m_now = MONDAY + 7 * 86400; // Monday 00:00:00
    const json after = Fetch(p);
    // The clock moved by a single second, yet the week number goes up by exactly one.
    EXPECT_EQ(after.at("weekId").get<int64_t>(), before.at("weekId").get<int64_t>() + 1);
    EXPECT_EQ(before.at("week").at("myData").at("won"), 3);
    EXPECT_TRUE(after.at("week").at("top").empty());
    EXPECT_EQ(after.at("week").at("myPlace"), 0);
    EXPECT_EQ(after.at("total").at("myData").at("won"), 3);

    // The totals stored last week still stand at 3/1, so 4/1 adds one win, booked to the new week.
    // Had the roll-over cleared them, all four wins would count again.
    Report(p, 4, 1, "won");
    const json next = Fetch(p);
    EXPECT_EQ(next.at("week").at("myData").at("won"), 1); // only this week's game
    EXPECT_EQ(next.at("total").at("myData").at("won"), 4);
}

TEST(WeekId, WeeksStartOnMondayUtc)
{
    struct Case
    {
        int64_t time, week;
    };
    // A week number is the time plus three days, divided by seven days and rounded down. MONDAY
    // gives (20458 + 3) / 7 = 2923 exactly. The row one second before week 0 needs the rounding
    // down: plain integer division cuts towards zero and would give 0 instead of -1.
    const Case cases[] = {
        {0, 0},               // Thursday 1970-01-01
        {4 * 86400 - 1, 0},   // Sunday 23:59:59
        {4 * 86400, 1},       // Monday 1970-01-05
        {-3 * 86400, 0},      // Monday 1969-12-29 starts week 0
        {-3 * 86400 - 1, -1}, // the Sunday before
        {MONDAY, 2923},       // 2026-01-05
        {MONDAY - 1, 2922},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackendService::WeekId(c.time), c.week) << c.time;
}

TEST(GeoTable, TheLongestMatchingBlockAnswersAndBadEntriesAreRefused)
{
    GeoTable table;
    ASSERT_TRUE(table.Add("127.0.0.0/8", "DE"));
    ASSERT_TRUE(table.Add("127.0.0.2", "FR"));
    ASSERT_TRUE(table.Add("10.1.0.0/16", "NL"));
    ASSERT_TRUE(table.Add("2001:db8::/32", "SE"));
    struct Case
    {
        const char* address;
        const char* code; // "" for none
    };
    // An IPv4 address written in its IPv6-mapped form is found in the IPv4 blocks. Text that is no
    // address gives no code, just like an address outside the table.
    const Case cases[] = {
        {"127.0.0.1", "DE"},  {"127.0.0.2", "FR"},    {"::ffff:127.0.0.1", "DE"},
        {"10.1.255.3", "NL"}, {"10.2.0.1", ""},       {"2001:db8::1", "SE"},
        {"::1", ""},          {"not an address", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.Lookup(c.address).value_or(""), c.code) << c.address;

    std::string error;
    // An IPv4 prefix has at most 32 bits and each part of an address is at most 255. Codes are two
    // capital letters; small ones are not converted.
    EXPECT_FALSE(table.Add("127.0.0.0/33", "DE", &error));
    EXPECT_FALSE(table.Add("300.0.0.0/8", "DE", &error));
    EXPECT_FALSE(table.Add("127.0.0.0/8", "de", &error));
    EXPECT_FALSE(table.Add("127.0.0.0/8", "DEU", &error));
    EXPECT_FALSE(error.empty());
    // The refused entries left the table with the four added at the start.
    EXPECT_EQ(table.Size(), 4u);
}

TEST_F(BackendServiceTest, TheGeoLookupAnswersPlainTextFromTheTable)
{
    GeoTable table;
    table.Add("127.0.0.0/8", "DE");
    // A second service over the fixture's store, because the fixture's own has an empty table. The
    // geo lookup needs no clock, so none is passed.
    const BackendService service(m_store, table);
    EXPECT_EQ(service.Geo("127.0.0.1").body, "DE");
    EXPECT_EQ(service.Geo("127.0.0.1").contentType, "text/plain");
    // An address in no block is not an error: the answer is 200 with an empty body.
    EXPECT_EQ(service.Geo("192.0.2.1").body, "");
    EXPECT_EQ(service.Geo("192.0.2.1").status, 200);
}

} // namespace
