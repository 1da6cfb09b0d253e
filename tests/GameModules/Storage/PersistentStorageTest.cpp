/*
 * Exercises the three places a storage key can end up: the preferences, a folder of files and the
 * read-only text assets. The tests write through a backend and then look underneath it, at the
 * preferences or the file system, to see what was stored and under which name. The file tests
 * dwell on refused keys, leftovers of killed writes and files that cannot be read, where a wrong
 * answer would cost saved data. Each test runs in the fixture's temporary data folder, and
 * ReopenPrefs forces the preferences to be read from disk again.
 */
#include "Engine/Platform/DataFolder.h"
#include "Engine/Platform/Files.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Scenes/Resources.h"
#include "GameModules/Storage/FilePersistentStorage.h"
#include "GameModules/Storage/PreferencesPersistentStorage.h"
#include "GameModules/Storage/TextAssetPersistentStorage.h"
#include "tests/GameModules/Storage/StorageTestFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace
{

namespace fs = std::filesystem;
using Testing::StorageTest;

struct PrefixCase
{
    std::string prefix;
    std::string key;
    std::string storedKey;
};

TEST_F(StorageTest, PreferencesBackendPrefixesKeys)
{
    const PrefixCase cases[] = {{"a_", "b", "a_b"}, {"", "b", "b"}, {"ships/", "2", "ships/2"}};
    for (const auto& c : cases)
    {
        Game::PreferencesPersistentStorage backend(c.prefix);
        EXPECT_EQ(backend.ResolveKey(c.key), c.storedKey);
        // The default comes back because the stored keys of the cases differ: "a_b", "b" and
        // "ships/2" never see each other's text.
        EXPECT_EQ(backend.Get(c.key, "default"), "default");
        ASSERT_TRUE(backend.Set(c.key, "text of " + c.storedKey));
        ASSERT_TRUE(backend.Commit());
        // Without this the text could come from memory, and the check would say nothing about
        // Commit.
        ReopenPrefs();
        EXPECT_EQ(Engine::PlayerPrefs::GetString(c.storedKey), "text of " + c.storedKey);
        EXPECT_TRUE(backend.Erase(c.key));
        EXPECT_FALSE(Engine::PlayerPrefs::HasKey(c.storedKey));
    }
}

TEST_F(StorageTest, FileBackendKeepsKeysAsFilesOfItsSubFolder)
{
    Game::FilePersistentStorage backend("ships");
    const fs::path folder = Engine::DataFolder::PersistentDataPath() / "ships";
    // Making a backend touches nothing on disk.
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(backend.Get("2", "default text"), "default text");
    ASSERT_TRUE(backend.Set("2", "{\"hullId\":1}"));
    EXPECT_EQ(Engine::Files::ReadText(folder / "2.json"), "{\"hullId\":1}");
    EXPECT_EQ(backend.Get("2", "default text"), "{\"hullId\":1}");

    // A stored empty text is a value of its own and must not be mistaken for a missing key, which
    // would give the default.
    ASSERT_TRUE(backend.Set("empty", ""));
    EXPECT_EQ(backend.Get("empty", "default text"), "");
    EXPECT_TRUE(backend.Erase("2"));
    EXPECT_TRUE(backend.Erase("2")); // a missing file is no error
    EXPECT_EQ(backend.Get("2", "d"), "d");
}

TEST_F(StorageTest, FileBackendRefusesKeysThatLeaveItsFolder)
{
    Game::FilePersistentStorage backend("ships");
    // The last key is built with its length, 3, because a plain literal would end at the null
    // character and become the valid key "a".
    for (const std::string& key :
         std::vector<std::string>{"../prefs", "a/b", "..", "", "..\\x", std::string("a\0b", 3)})
    {
        EXPECT_FALSE(backend.Set(key, "{}")) << key;
        EXPECT_EQ(backend.Get(key, "d"), "d");
        EXPECT_FALSE(backend.Erase(key));
    }
    // From inside "ships", the key "../prefs" would land here. The next check shows that a refused
    // Set does not even create the backend's folder.
    EXPECT_FALSE(fs::exists(Engine::DataFolder::PersistentDataPath() / "prefs.json"));
    EXPECT_FALSE(fs::exists(Engine::DataFolder::PersistentDataPath() / "ships"));
    EXPECT_TRUE(m_log.Contains("[Storage] Refused file key"));
}

// A write killed mid-way leaves its temporary file; the next run clears it out of the folder
// before it reads or writes anything there.
TEST_F(StorageTest, FileBackendRemovesTemporariesOfKilledWritesWhenTheFolderIsOpened)
{
    const fs::path folder = Engine::DataFolder::PersistentDataPath() / "ships";
    fs::create_directories(folder);
    // The name carries this process's own id, so the file must go even though a process with that
    // id is running.
    const std::string leftover = ".0.json.tmp." + std::to_string(::getpid()) + ".7";
    std::ofstream(folder / leftover) << "{\"hullId\":";
    std::ofstream(folder / "1.json") << "{}";
    Game::FilePersistentStorage backend("ships");
    EXPECT_EQ(backend.Get("1", "d"), "{}");
    EXPECT_FALSE(fs::exists(folder / leftover));
    EXPECT_TRUE(fs::exists(folder / "1.json"));
}

TEST_F(StorageTest, FileBackendKeepsAsideWhatCannotBeReadAndNeverWritesOverAnUnreadableFile)
{
    Game::FilePersistentStorage backend("ships");
    const fs::path folder = Engine::DataFolder::PersistentDataPath() / "ships";
    ASSERT_TRUE(backend.Set("3", "garbage"));
    EXPECT_TRUE(backend.KeepAside("3"));
    // The first call moved the file away, so the key is free again and the Set below succeeds.
    EXPECT_FALSE(backend.KeepAside("3")) << "nothing left to keep";
    EXPECT_EQ(Engine::Files::ReadText(folder / "3.json.unreadable"), "garbage");
    EXPECT_TRUE(backend.Set("3", "new"));

    ASSERT_TRUE(backend.Set("4", "the player's ship"));
    {
        Testing::ScopedUnreadableFile unreadable(folder / "4.json");
        // An unreadable file gives an empty text, not the default "d" of a missing key, so the two
        // cases can be told apart.
        EXPECT_EQ(backend.Get("4", "d"), "");
        EXPECT_FALSE(backend.Set("4", "default ship"));
    }
    // The file is readable again here, yet the key stays blocked by the failed read. Only the
    // successful Get below lifts the block; otherwise a default record could replace the player's
    // data.
    EXPECT_FALSE(backend.Set("4", "default ship")) << "not until it has been read again";
    EXPECT_EQ(Engine::Files::ReadText(folder / "4.json"), "the player's ship");
    EXPECT_EQ(backend.Get("4", "d"), "the player's ship");
    EXPECT_TRUE(backend.Set("4", "edited ship"));
}

// The resource root is shared by the whole process, so the old one is saved before SetRoot and put
// back in the destructor. The destructor's body runs before the members are destroyed, so the root
// never points at a deleted folder.
class TextAssetBackendTest : public StorageTest
{
protected:
    TextAssetBackendTest() : m_previousRoot(Engine::Resources::Root())
    {
        fs::create_directories(m_resources.Path() / "EnemyShips");
        std::ofstream(m_resources.Path() / "EnemyShips" / "0.json") << "{\"hullId\":2}";
        std::ofstream(m_resources.Path() / "EnemyShips" / "1.bytes") << "\x01\x02";
        Engine::Resources::SetRoot(m_resources.Path());
    }
    ~TextAssetBackendTest() override { Engine::Resources::SetRoot(m_previousRoot); }

    Testing::ScopedTempFolder m_resources;
    fs::path m_previousRoot;
};

TEST_F(TextAssetBackendTest, ReadsShippedTextsAndRefusesEverythingElse)
{
    Game::TextAssetPersistentStorage backend("EnemyShips");
    EXPECT_EQ(backend.Get("0", "default"), "{\"hullId\":2}");
    // A missing asset gives an empty text, not the caller's default, and logs no error. The binary
    // asset "1" below also gives an empty text, but with an error.
    EXPECT_EQ(backend.Get("7", "default"), "");
    EXPECT_EQ(m_log.Count(Engine::LogLevel::Error), 0);

    EXPECT_EQ(backend.Get("1", "default"), "");
    EXPECT_TRUE(m_log.Contains("Trying to read non-text assets!"));
    EXPECT_FALSE(backend.Set("0", "{}"));
    EXPECT_TRUE(m_log.Contains("Saving to text assets is not supported!"));
    EXPECT_FALSE(backend.Erase("0"));
    EXPECT_TRUE(m_log.Contains("Erasing text assets is not supported!"));
    // Commit succeeds since nothing is ever pending here; the refusal belongs to Set and Erase.
    EXPECT_TRUE(backend.Commit());
    EXPECT_EQ(backend.Get("0", ""), "{\"hullId\":2}");
}

} // namespace
