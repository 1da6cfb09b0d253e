/*
 * Checks a store that keeps one live object per record type and saves it as JSON text in
 * PlayerPrefs. GetRef hands out the live object, restoring it from text or creating it fresh when
 * needed; commits and pausing write it back, while Erase and Override change which object is live.
 * A secured record also has a digest of its text under a second key. Tests plant or read the text
 * directly, and they use a new storage or ReopenPrefs where a value must come from what was saved
 * and not from memory.
 */
#include "GameModules/Storage/DefaultJsonStorage.h"

#include "Engine/Platform/PlayerPrefs.h"
#include "GameModules/Storage/ElusiveIntJsonConverter.h"
#include "GameModules/Storage/StorageDigest.h"
#include "tests/GameModules/Storage/StorageTestFixture.h"
#include "tests/GameModules/Storage/StorageTestRecords.h"

#include <gtest/gtest.h>

namespace
{

using Engine::PlayerPrefs;
using Game::DefaultJsonStorage;
using Game::TestProfile;
using Game::TestSecured;

// Written out instead of built with DataKey, so a change of key format fails here; records saved
// under the old keys would no longer be found.
const std::string kProfileKey = "Game.TestProfile_storage_$^";
const std::string kSecuredKey = "Game.TestSecured_storage_$^";
const std::string kSecuredHashKey = kSecuredKey + "_!#$^&*()_hash";

class DefaultJsonStorageTest : public Testing::StorageTest
{
protected:
    // Lets the concealed integer coins be stored as a plain JSON number.
    [[nodiscard]] static Game::JsonConverterList Converters()
    {
        return {std::make_shared<Game::ElusiveIntJsonConverter>()};
    }
};

TEST_F(DefaultJsonStorageTest, KeysAreTheQualifiedTypeNameWithSuffixes)
{
    EXPECT_EQ(DefaultJsonStorage::DataKey(Engine::TypeKeyOf<TestProfile>()), kProfileKey);
    EXPECT_EQ(DefaultJsonStorage::HashKey(Engine::TypeKeyOf<TestSecured>()), kSecuredHashKey);
}

TEST_F(DefaultJsonStorageTest, NeverStoredTypeIsCreatedFreshOnceAndNotWritten)
{
    DefaultJsonStorage storage(Converters());
    const auto profile = storage.GetRef<TestProfile>();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->name, "");
    // "Sailor" here and 9 for the coins are what the record's constructor sets, so later tests can
    // tell an untouched member from a restored one.
    EXPECT_EQ(profile->title, "Sailor");
    EXPECT_TRUE(profile->slots.empty());
    EXPECT_EQ(profile->coins.Get(), 9);
    // The two counters show which path built the record: created for a fresh one, restored for one
    // read from text.
    EXPECT_EQ(profile->createdCalls, 1);
    EXPECT_EQ(profile->restoredCalls, 0);
    // The second call must return the same object, or changes made through one holder would be
    // missed by a commit.
    EXPECT_EQ(storage.GetRef<TestProfile>(), profile);
    EXPECT_FALSE(PlayerPrefs::HasKey(kProfileKey));
}

TEST_F(DefaultJsonStorageTest, CommittedRecordIsRestoredAfterReopen)
{
    {
        // The inner scope ends this storage before the second one opens, so the values read later
        // can't come from its live record.
        DefaultJsonStorage storage(Converters());
        auto profile = storage.GetRef<TestProfile>();
        profile->name = "Ann";
        profile->score = -3;
        profile->slots = {{1, "saw"}, {4, "cannon"}};
        profile->coins.Set(1234);
        ASSERT_TRUE(storage.Commit<TestProfile>());
    }
    const auto stored = nlohmann::json::parse(PlayerPrefs::GetString(kProfileKey));
    EXPECT_EQ(stored.at("coins"), 1234); // a plain integer, not an object
    ReopenPrefs();

    DefaultJsonStorage storage(Converters());
    const auto profile = storage.GetRef<TestProfile>();
    EXPECT_EQ(profile->name, "Ann");
    EXPECT_EQ(profile->score, -3);
    ASSERT_EQ(profile->slots.size(), 2u);
    EXPECT_EQ(profile->slots[1].name, "cannon");
    EXPECT_EQ(profile->coins.Get(), 1234);
    EXPECT_EQ(profile->restoredCalls, 1);
    EXPECT_EQ(profile->createdCalls, 0);
}

TEST_F(DefaultJsonStorageTest, GoingToTheBackgroundSavesWithoutCommit)
{
    DefaultJsonStorage storage(Converters());
    ASSERT_NE(World().Find("PauseListener"), nullptr);
    storage.GetRef<TestProfile>()->name = "Paused";
    Backend().QueuePause(false); // coming back saves nothing
    RunFrames(1);
    EXPECT_FALSE(PlayerPrefs::HasKey(kProfileKey));

    // The pause is only queued here; the save happens when the next frame handles it.
    Backend().QueuePause(true);
    RunFrames(1);
    EXPECT_TRUE(m_log.Contains("Saving all storage data on disk..."));
    ReopenPrefs();
    EXPECT_EQ(nlohmann::json::parse(PlayerPrefs::GetString(kProfileKey)).at("name"), "Paused");
}

// The text is a std::string because the nesting case is assembled at run time.
struct BadText
{
    const char* what;
    std::string text;
};

class DefaultJsonStorageBadTextTest : public DefaultJsonStorageTest,
                                      public ::testing::WithParamInterface<BadText>
{
};

TEST_P(DefaultJsonStorageBadTextTest, GivesAFreshRecordAndIsReplacedOnCommit)
{
    // Planted before the first GetRef, since a record that is already live would not be read
    // again.
    PlayerPrefs::SetString(kProfileKey, GetParam().text);
    DefaultJsonStorage storage(Converters());
    const auto profile = storage.GetRef<TestProfile>();
    EXPECT_EQ(profile->createdCalls, 1);
    EXPECT_EQ(profile->restoredCalls, 0);
    EXPECT_EQ(profile->score, 0);
    // Several cases pair a bad member with a valid name "x". An empty name proves the whole record
    // is discarded, not half filled.
    EXPECT_EQ(profile->name, "");
    EXPECT_TRUE(m_log.Contains("[Storage]"));

    profile->name = "fixed";
    ASSERT_TRUE(storage.Commit<TestProfile>());
    EXPECT_EQ(nlohmann::json::parse(PlayerPrefs::GetString(kProfileKey)).at("name"), "fixed");
}

// The numeric cases sit outside their member's range: 3000000000 is above the 32-bit maximum of
// 2147483647, -3e9 is below the minimum, and 1e300 is beyond a float's limit of about 3.4e38. "42"
// and "[1,2]" are valid JSON but not objects. The nesting case, 100,000 brackets deep, must end as
// a fresh record and not exhaust the stack.
INSTANTIATE_TEST_SUITE_P(
    Storage, DefaultJsonStorageBadTextTest,
    ::testing::Values(BadText{"lone brace", "{"}, BadText{"array", "[1,2]"}, BadText{"number", "42"},
                      BadText{"string", "\"text\""}, BadText{"trailing garbage", "{\"score\":1} x"},
                      BadText{"string for int", "{\"score\":\"many\",\"name\":\"x\"}"},
                      BadText{"int for string", "{\"name\":5}"},
                      BadText{"object for list", "{\"slots\":{},\"name\":\"x\"}"},
                      BadText{"bad list element", "{\"slots\":[{\"id\":\"x\"}],\"name\":\"x\"}"},
                      BadText{"bool for int", "{\"score\":true,\"name\":\"x\"}"},
                      BadText{"int for bool", "{\"flag\":1,\"name\":\"x\"}"},
                      BadText{"fraction for int", "{\"score\":2.5,\"name\":\"x\"}"},
                      BadText{"int beyond 32 bits", "{\"score\":3000000000,\"name\":\"x\"}"},
                      BadText{"int beyond 64 bits",
                              "{\"score\":123456789012345678901234567890,\"name\":\"x\"}"},
                      BadText{"float overflow", "{\"score\":1e400,\"name\":\"x\"}"},
                      BadText{"huge float", "{\"volume\":1e300,\"name\":\"x\"}"},
                      BadText{"huge float for int", "{\"score\":1e12,\"name\":\"x\"}"},
                      BadText{"huge float in a list", "{\"slots\":[{\"id\":-3e9}],\"name\":\"x\"}"},
                      BadText{"deep nesting", "{\"name\":\"x\",\"deep\":" + std::string(100000, '[') +
                                                  std::string(100000, ']') + "}"}),
    [](const auto& info)
    {
        std::string name = info.param.what;
        // Test names can't contain spaces, so "lone brace" becomes "lonebrace"; the results must
        // stay unique within the suite.
        std::erase(name, ' ');
        return name;
    });

// The reader takes back whatever the writer wrote, however wide.
TEST_F(DefaultJsonStorageTest, WideNumbersTheWriterWroteAreRestored)
{
    {
        DefaultJsonStorage storage(Converters());
        auto times = storage.GetRef<Game::TestTimes>();
        // 1.7e12 and the nine trillion below don't fit in 32 bits, and visits holds the largest
        // value that does. Range checks must follow the member's type and not refuse big numbers
        // as such.
        times->lastSeenMs = 1.7e12;
        times->totalMs = 9'000'000'000'000;
        times->visits = 2'147'483'647;
        ASSERT_TRUE(storage.Commit<Game::TestTimes>());
    }
    ReopenPrefs();
    DefaultJsonStorage storage(Converters());
    const auto times = storage.GetRef<Game::TestTimes>();
    EXPECT_EQ(times->lastSeenMs, 1.7e12);
    EXPECT_EQ(times->totalMs, 9'000'000'000'000);
    EXPECT_EQ(times->visits, 2'147'483'647);
    // A warning would mean the reader had objected to text the writer itself produced.
    EXPECT_EQ(m_log.Count(Engine::LogLevel::Warning), 0);
}

struct ConcealedTokenCase
{
    const char* coins; // the JSON token stored for the concealed member
    int32_t expected;
};

// A token the concealed integer can't read keeps its existing value; the rest of the record
// restores around it.
TEST_F(DefaultJsonStorageTest, BadConcealedTokenKeepsItsValueAndTheRestRestores)
{
    // The constructor's 9 survives wherever the token is unusable. "12.5" has a fraction and is
    // refused, while "12.0" is whole and gives 12; the quoted "44" is parsed to 44. Unlike a bad
    // plain int, a bad token here doesn't discard the record.
    const ConcealedTokenCase cases[] = {
        {"true", 9}, {"12.5", 9}, {"3000000000", 9}, {"1e12", 9},  {"\"abc\"", 9},
        {"{}", 9},   {"[1]", 9},  {"\"44\"", 44},    {"12.0", 12},
    };
    for (const ConcealedTokenCase& c : cases)
    {
        SCOPED_TRACE(c.coins);
        PlayerPrefs::SetString(kProfileKey,
                               std::string(R"({"name":"Ann","score":5,"coins":)") + c.coins + "}");
        // A new storage for each case, because an earlier one would return its live record without
        // reading the planted text.
        DefaultJsonStorage storage(Converters());
        const auto profile = storage.GetRef<TestProfile>();
        EXPECT_EQ(profile->restoredCalls, 1);
        EXPECT_EQ(profile->name, "Ann");
        EXPECT_EQ(profile->score, 5);
        EXPECT_EQ(profile->coins.Get(), c.expected);
    }
}

TEST_F(DefaultJsonStorageTest, MissingOrNullMembersKeepConstructorValues)
{
    // Null counts as absent, so title stays "Sailor". The missing volume keeps 0.5, the quoted
    // "12" is read as 12, and the unknown member is skipped without a warning.
    PlayerPrefs::SetString(kProfileKey, R"({"name":null,"title":null,"score":7,"coins":"12","unknown":[1]})");
    DefaultJsonStorage storage(Converters());
    const auto profile = storage.GetRef<TestProfile>();
    EXPECT_EQ(profile->restoredCalls, 1);
    EXPECT_EQ(profile->name, "");
    EXPECT_EQ(profile->title, "Sailor");
    EXPECT_EQ(profile->score, 7);
    EXPECT_EQ(profile->volume, 0.5f);
    EXPECT_EQ(profile->coins.Get(), 12);
    EXPECT_EQ(m_log.Count(Engine::LogLevel::Warning), 0);

    // The commit writes the record's own members, so defaults such as the title now appear in the
    // text and the unknown member is gone.
    ASSERT_TRUE(storage.Commit<TestProfile>());
    const auto stored = nlohmann::json::parse(PlayerPrefs::GetString(kProfileKey));
    EXPECT_EQ(stored.at("title"), "Sailor");
    EXPECT_FALSE(stored.contains("unknown"));
}

TEST_F(DefaultJsonStorageTest, CommitOfAnotherInstanceThrowsAndWritesNothing)
{
    DefaultJsonStorage storage(Converters());
    // The right type but not the object the storage handed out; commits go by identity, not by
    // type or content.
    TestProfile stranger;
    // EXPECT_THROW checks only the type, so the inner catch compares the message and throws again.
    // No record is live yet, hence "missing".
    EXPECT_THROW(
        {
            try
            {
                storage.Commit(stranger);
            }
            catch (const std::logic_error& error)
            {
                EXPECT_STREQ(error.what(), "trying to commit a missing data (TestProfile)");
                throw;
            }
        },
        std::logic_error);
    // With a live record in place, the same stranger now gives "mismatching" instead.
    storage.GetRef<TestProfile>()->name = "live";
    try
    {
        storage.Commit(stranger);
        ADD_FAILURE() << "no error";
    }
    catch (const std::logic_error& error)
    {
        EXPECT_STREQ(error.what(), "trying to commit mismatching data (TestProfile)");
    }
    // Neither refused commit may leave text behind.
    EXPECT_FALSE(PlayerPrefs::HasKey(kProfileKey));
    EXPECT_TRUE(storage.Commit(*storage.GetRef<TestProfile>()));
    EXPECT_TRUE(PlayerPrefs::HasKey(kProfileKey));
}

TEST_F(DefaultJsonStorageTest, CommitOfAnAbsentRecordIsLogged)
{
    DefaultJsonStorage storage(Converters());
    // Nothing has called GetRef, so there is no live record to write; this form returns false and
    // logs, whereas committing a stranger throws.
    EXPECT_FALSE(storage.Commit<TestProfile>());
    EXPECT_TRUE(m_log.Contains("Can't commit data 'TestProfile' because it's absent!"));
    EXPECT_THROW(storage.Override<TestProfile>(nullptr), std::invalid_argument);
}

TEST_F(DefaultJsonStorageTest, EraseForgetsTheRecordBeforeAnyFlush)
{
    DefaultJsonStorage storage(Converters());
    storage.GetRef<TestProfile>()->name = "old";
    ASSERT_TRUE(storage.Commit<TestProfile>());
    // Holding the old record keeps its memory in use, so the fresh one can't land on the same
    // address and the comparison below means something.
    const auto held = storage.GetRef<TestProfile>();
    storage.Erase<TestProfile>();
    const auto fresh = storage.GetRef<TestProfile>();
    EXPECT_NE(fresh, held);
    EXPECT_EQ(fresh->name, "");
    EXPECT_EQ(held->name, "old"); // a holder's record stays valid
}

TEST_F(DefaultJsonStorageTest, OverrideReplacesTheLiveRecordWithoutWriting)
{
    DefaultJsonStorage storage(Converters());
    auto replacement = std::make_shared<TestProfile>();
    replacement->name = "new";
    storage.Override(replacement);
    // The storage takes over the given object itself, which is why it can be committed by
    // reference further down.
    EXPECT_EQ(storage.GetRef<TestProfile>(), replacement);
    EXPECT_FALSE(PlayerPrefs::HasKey(kProfileKey));
    EXPECT_TRUE(storage.Commit(*replacement));
    EXPECT_EQ(nlohmann::json::parse(PlayerPrefs::GetString(kProfileKey)).at("name"), "new");
}

TEST_F(DefaultJsonStorageTest, SecuredRecordCarriesTheDigestOfItsText)
{
    DefaultJsonStorage storage(Converters());
    storage.GetRef<TestSecured>()->gold = 50;
    ASSERT_TRUE(storage.Commit<TestSecured>());
    const std::string text = PlayerPrefs::GetString(kSecuredKey);
    // The digest covers the stored text exactly as written, so even a change of spacing would
    // break the match.
    EXPECT_EQ(PlayerPrefs::GetString(kSecuredHashKey), Game::StorageDigest::Sha1Base64(text));
    // SHA-1 gives 20 bytes, and Base64 turns every started group of three into four characters: 7
    // groups, 28 characters.
    EXPECT_EQ(PlayerPrefs::GetString(kSecuredHashKey).size(), 28u);

    storage.Erase<TestSecured>();
    EXPECT_FALSE(PlayerPrefs::HasKey(kSecuredKey));
    EXPECT_FALSE(PlayerPrefs::HasKey(kSecuredHashKey)) << "the digest goes with its text";
    // Saving and reopening shows that the removal reached the disk and not just the values in
    // memory.
    ASSERT_TRUE(PlayerPrefs::Save());
    ReopenPrefs();
    EXPECT_FALSE(PlayerPrefs::HasKey(kSecuredHashKey));
}

// Describes what is done to a committed record holding 50 gold and what the next storage should
// make of it.
struct TamperCase
{
    const char* what;
    std::optional<std::string> text; // none: leave as committed
    bool dropHash;
    int expectedBreaches;
    int expectedGold;
};

class DefaultJsonStorageTamperTest : public DefaultJsonStorageTest,
                                     public ::testing::WithParamInterface<TamperCase>
{
};

TEST_P(DefaultJsonStorageTamperTest, BreachIsReportedToTheRecordWhichIsStillUsed)
{
    {
        DefaultJsonStorage storage(Converters());
        storage.GetRef<TestSecured>()->gold = 50;
        ASSERT_TRUE(storage.Commit<TestSecured>());
    }
    // The changes go straight into PlayerPrefs, past the storage, so the digest isn't updated
    // along with the text.
    if (GetParam().text)
        PlayerPrefs::SetString(kSecuredKey, *GetParam().text);
    if (GetParam().dropHash)
        PlayerPrefs::DeleteKey(kSecuredHashKey);
    DefaultJsonStorage storage(Converters());
    const auto record = storage.GetRef<TestSecured>();
    // Edited text no longer matches its digest, and a missing digest counts as a mismatch too;
    // both report one breach, yet the stored gold is used. Unparsable text gives a fresh record
    // with 0 gold and no breach.
    EXPECT_EQ(record->breaches, GetParam().expectedBreaches);
    EXPECT_EQ(record->gold, GetParam().expectedGold);
}

INSTANTIATE_TEST_SUITE_P(Storage, DefaultJsonStorageTamperTest,
                         ::testing::Values(TamperCase{"untouched", std::nullopt, false, 0, 50},
                                           TamperCase{"edited", R"({"gold":99999})", false, 1, 99999},
                                           TamperCase{"hash missing", std::nullopt, true, 1, 50},
                                           TamperCase{"unparsable", "{", false, 0, 0}),
                         [](const auto& info)
                         {
                             std::string name = info.param.what;
                             std::erase(name, ' ');
                             return name;
                         });

TEST_F(DefaultJsonStorageTest, DigestMatchesTheStandardSha1)
{
    EXPECT_EQ(Game::StorageDigest::Sha1Base64(""), "2jmj7l5rSw0yVb/vlWAYkK/YBwk=");
    // Comparing with the standard's own result matters because the other tests compute both sides
    // with the same function. A different digest would also make every saved hash mismatch.
    EXPECT_EQ(Game::StorageDigest::Sha1Base64("abc"), "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=");
}

TEST_F(DefaultJsonStorageTest, CommitEverythingWritesEveryHeldRecordAtOnce)
{
    DefaultJsonStorage storage(Converters());
    storage.GetRef<TestProfile>()->name = "both";
    storage.GetRef<TestSecured>()->gold = 3;
    // One call covers both record types, including the secured one's digest, without naming
    // either.
    ASSERT_TRUE(storage.CommitEverything());
    ReopenPrefs();
    EXPECT_TRUE(PlayerPrefs::HasKey(kProfileKey));
    EXPECT_TRUE(PlayerPrefs::HasKey(kSecuredHashKey));
    EXPECT_TRUE(storage.Settings().HasConverterFor(Engine::TypeKeyOf<Game::ElusiveInt>()));
}

TEST_F(DefaultJsonStorageTest, ReadOnlyDataFolderIsReportedAndTheGameGoesOn)
{
    DefaultJsonStorage storage(Converters());
    storage.GetRef<TestProfile>()->name = "kept";
    {
        // The folder becomes writable again when this object leaves the inner scope, which the
        // last commit relies on.
        Testing::ScopedReadOnlyFolder readOnly(m_folder.Path());
        ReopenPrefs();
        // A failed write is reported through the result and not thrown, so the caller can carry
        // on.
        EXPECT_FALSE(storage.Commit<TestProfile>());
        Backend().QueuePause(true);
        Backend().QueuePause(false);
        RunFrames(3);
        EXPECT_TRUE(m_log.Contains("[PlayerPrefs]"));
        // The commit and the pause both try to write, yet only one error is logged; repeated
        // failures must not flood the log.
        EXPECT_EQ(m_log.Count(Engine::LogLevel::Error), 1);
        EXPECT_EQ(storage.GetRef<TestProfile>()->name, "kept");
    }
    // The live record outlasted the failures, so it can still be saved as soon as the folder
    // accepts writes.
    EXPECT_TRUE(storage.CommitEverything());
}

} // namespace
