/*
 * Follows a player profile from memory to stored JSON and back, with attention to the secret,
 * which is sealed with a key kept in a separate file. CommitAndReadStored writes a profile and
 * returns its raw text; Reopened reloads the preferences and reads through a new storage. Between
 * the two, tests can alter the text, the key file or its permissions. When the secret cannot be
 * sealed or opened, the other fields must still survive.
 */
#include "GameModules/Scenes/PlayerProfile.h"

#include "Engine/Platform/PlayerPrefs.h"
#include "GameModules/Scenes/ProtectedSecret.h"
#include "GameModules/Storage/DefaultJsonStorage.h"
#include "tests/GameModules/Storage/StorageTestFixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

namespace
{

using Game::PlayerProfile;
using Game::ProtectedSecret;

// Has to match the key that the storage uses, because tests read the raw text here and also write
// altered text back.
const std::string kProfileKey = "Game.PlayerProfile_storage_$^";
// A distinctive text, so that searching for it in the stored JSON and in the log is meaningful.
constexpr const char* kSecret = "s3cr3t-Pa55word";

class PlayerProfileTest : public Testing::StorageTest
{
protected:
    // What the profile looks like on disk after a commit.
    std::string CommitAndReadStored(const PlayerProfile& values)
    {
        Game::DefaultJsonStorage storage;
        auto profile = storage.GetRef<PlayerProfile>();
        *profile = values;
        EXPECT_TRUE(storage.Commit(*profile));
        return Engine::PlayerPrefs::GetString(kProfileKey);
    }

    std::shared_ptr<PlayerProfile> Reopened()
    {
        // The preferences are reopened and the storage is new, so the values have to come from
        // what was stored and not from an object still in memory.
        ReopenPrefs();
        Game::DefaultJsonStorage storage;
        return storage.GetRef<PlayerProfile>();
    }
};

TEST_F(PlayerProfileTest, StoredUnderItsTypeNameWithTheSecretSealedAndRestoredAfterReopen)
{
    PlayerProfile values;
    values.name = "Ann";
    values.serverUuid = "uuid-1";
    values.serverSecret = kSecret;
    const std::string stored = CommitAndReadStored(values);
    ASSERT_FALSE(stored.empty());
    // Searches the whole text, which also catches a copy of the secret under some other field.
    EXPECT_EQ(stored.find(kSecret), std::string::npos) << stored;
    const nlohmann::json json = nlohmann::json::parse(stored);
    EXPECT_EQ(json.at("name"), "Ann");
    EXPECT_EQ(json.at("serverUuid"), "uuid-1");
    EXPECT_TRUE(json.at("serverSecret").get<std::string>().starts_with(ProtectedSecret::SEALED_PREFIX));

    const auto restored = Reopened();
    EXPECT_EQ(restored->name, "Ann");
    EXPECT_EQ(restored->serverUuid, "uuid-1");
    EXPECT_EQ(restored->serverSecret, kSecret);
    EXPECT_FALSE(m_log.Contains(kSecret));
}

TEST_F(PlayerProfileTest, KeyFileIsReadableByTheUserAlone)
{
    PlayerProfile values;
    values.serverSecret = kSecret;
    (void)CommitAndReadStored(values);
    struct stat info
    {
    };
    ASSERT_EQ(::stat(ProtectedSecret::KeyFilePath().c_str(), &info), 0);
    // The mask drops the file type bits of st_mode; 0600 means read and write for the owner and
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PlayerProfileTest, OpenKeyFileIsRestrictedWhenRead)
{
    PlayerProfile values;
    values.serverSecret = kSecret;
    (void)CommitAndReadStored(values);
    // 0644 lets everyone read the key. Opening the secret must still work and also bring the file
    // back to 0600.
    ASSERT_EQ(::chmod(ProtectedSecret::KeyFilePath().c_str(), 0644), 0);
    EXPECT_EQ(Reopened()->serverSecret, kSecret);
    struct stat info
    {
    };
    ASSERT_EQ(::stat(ProtectedSecret::KeyFilePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A secret that does not open must never be handed to the backend as a password.
TEST_F(PlayerProfileTest, SecretThatDoesNotOpenReadsAsEmptyAndKeepsTheRest)
{
    struct Case
    {
        const char* what;
        std::function<void(nlohmann::json&)> spoil;
    };
    const std::vector<Case> cases{
        {"clear text stored by someone else", [](nlohmann::json& j) { j["serverSecret"] = "plain"; }},
        {"a changed byte",
         [](nlohmann::json& j)
         {
             std::string text = j["serverSecret"];
             // Swaps to 'B' when the character is already 'A', so the text is sure to differ and
             // keeps its length.
             text[text.size() / 2] = text[text.size() / 2] == 'A' ? 'B' : 'A';
             j["serverSecret"] = text;
         }},
        {"not Base64",
         [](nlohmann::json& j) { j["serverSecret"] = std::string(ProtectedSecret::SEALED_PREFIX) + "**"; }},
        {"too short",
         [](nlohmann::json& j) { j["serverSecret"] = std::string(ProtectedSecret::SEALED_PREFIX) + "AAAA"; }},
        {"the key file gone",
         [](nlohmann::json&) { std::filesystem::remove(ProtectedSecret::KeyFilePath()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlayerProfile values;
        values.name = "Bo";
        values.serverUuid = "uuid-2";
        values.serverSecret = kSecret;
        // The profile is committed anew for each case, so damage from one case does not carry over
        // to the next.
        nlohmann::json json = nlohmann::json::parse(CommitAndReadStored(values));
        // Runs after sealing and before reopening: removing the key file any earlier would not
        // test a secret that has lost its key.
        c.spoil(json);
        Engine::PlayerPrefs::SetString(kProfileKey, json.dump());
        const auto restored = Reopened();
        EXPECT_EQ(restored->name, "Bo");
        EXPECT_EQ(restored->serverUuid, "uuid-2");
        EXPECT_EQ(restored->serverSecret, "");
    }
}

TEST_F(PlayerProfileTest, SealedTextIsBoundToItsPurposeAndFreshEachTime)
{
    const auto first = ProtectedSecret::Seal(kSecret, "a");
    const auto second = ProtectedSecret::Seal(kSecret, "a");
    ASSERT_TRUE(first && second);
    // Equal input must give different sealed text, so stored values do not reveal that two secrets
    // are the same.
    EXPECT_NE(*first, *second);
    EXPECT_EQ(ProtectedSecret::Open(*first, "a"), std::optional<std::string>(kSecret));
    // Opening for another purpose gives no value at all, which differs from the empty string that
    // an empty secret gives.
    EXPECT_EQ(ProtectedSecret::Open(*first, "b"), std::nullopt);
    // An empty secret passes through unchanged in both directions and counts as success.
    EXPECT_EQ(ProtectedSecret::Seal("", "a"), std::optional<std::string>(""));
    EXPECT_EQ(ProtectedSecret::Open("", "a"), std::optional<std::string>(""));
}

TEST_F(PlayerProfileTest, UnwritableDataFolderStoresNoSecretAtAll)
{
    // A folder where the key file should go: no key can be made.
    std::filesystem::create_directories(ProtectedSecret::KeyFilePath());
    PlayerProfile values;
    values.name = "Cy";
    values.serverSecret = kSecret;
    const nlohmann::json json = nlohmann::json::parse(CommitAndReadStored(values));
    EXPECT_EQ(json.at("name"), "Cy");
    // The field is left out entirely, so neither clear text nor an empty value is stored, while
    // the commit itself succeeds.
    EXPECT_FALSE(json.contains("serverSecret"));
    EXPECT_TRUE(m_log.Contains("could not be sealed"));
}

TEST(PlayerProfileName, HasPlayerNameNeedsSomethingBesidesWhiteSpace)
{
    // White space around a name does no harm: "  Ann " counts, whereas tabs and line breaks alone
    // do not.
    const std::vector<std::pair<std::string, bool>> cases{
        {"", false}, {"   ", false}, {"\t\n", false}, {"a", true}, {"  Ann ", true}};
    for (const auto& [name, expected] : cases)
    {
        PlayerProfile profile;
        profile.name = name;
        EXPECT_EQ(profile.hasPlayerName(), expected) << "'" << name << "'";
    }
}

} // namespace
