#include "Engine/Platform/DataFolder.h"
#include "Engine/Platform/Files.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Scenes/Resources.h"
#include "GameModules/Storage/FilePersistentStorage.h"
#include "GameModules/Storage/PreferencesPersistentStorage.h"
#include "GameModules/Storage/TextAssetPersistentStorage.h"
#include "tests/GameModules/Storage/StorageTestFixture.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(backend.Get(c.key, "default"), "default");
        ASSERT_TRUE(backend.Set(c.key, "text of " + c.storedKey));
        ASSERT_TRUE(backend.Commit());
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
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(backend.Get("2", "default text"), "default text");
    ASSERT_TRUE(backend.Set("2", "{\"hullId\":1}"));
    EXPECT_EQ(Engine::Files::ReadText(folder / "2.json"), "{\"hullId\":1}");
    EXPECT_EQ(backend.Get("2", "default text"), "{\"hullId\":1}");

    ASSERT_TRUE(backend.Set("empty", ""));
    EXPECT_EQ(backend.Get("empty", "default text"), "");
    EXPECT_TRUE(backend.Erase("2"));
    EXPECT_TRUE(backend.Erase("2")); // a missing file is no error
    EXPECT_EQ(backend.Get("2", "d"), "d");
}

TEST_F(StorageTest, FileBackendRefusesKeysThatLeaveItsFolder)
{
    Game::FilePersistentStorage backend("ships");
    for (const std::string& key :
         std::vector<std::string>{"../prefs", "a/b", "..", "", "..\\x", std::string("a\0b", 3)})
    {
        EXPECT_FALSE(backend.Set(key, "{}")) << key;
        EXPECT_EQ(backend.Get(key, "d"), "d");
        EXPECT_FALSE(backend.Erase(key));
    }
    EXPECT_FALSE(fs::exists(Engine::DataFolder::PersistentDataPath() / "prefs.json"));
    EXPECT_FALSE(fs::exists(Engine::DataFolder::PersistentDataPath() / "ships"));
    EXPECT_TRUE(m_log.Contains("[Storage] Refused file key"));
}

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
    EXPECT_EQ(backend.Get("7", "default"), "");
    EXPECT_EQ(m_log.Count(Engine::LogLevel::Error), 0);

    EXPECT_EQ(backend.Get("1", "default"), "");
    EXPECT_TRUE(m_log.Contains("Trying to read non-text assets!"));
    EXPECT_FALSE(backend.Set("0", "{}"));
    EXPECT_TRUE(m_log.Contains("Saving to text assets is not supported!"));
    EXPECT_FALSE(backend.Erase("0"));
    EXPECT_TRUE(m_log.Contains("Erasing text assets is not supported!"));
    EXPECT_TRUE(backend.Commit());
    EXPECT_EQ(backend.Get("0", ""), "{\"hullId\":2}");
}

} // namespace
