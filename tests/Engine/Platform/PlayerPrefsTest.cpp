/*
 * Runs PlayerPrefs against real SQLite files in a temporary folder, covering round trips,
 * deletions, damaged files and failing saves. The fixture points the shared DataFolder root at its
 * own folder, and each case changes values through the static PlayerPrefs calls and then calls
 * Save. Results are checked in two ways: Reopen switches the root away and back before asking
 * PlayerPrefs again, while StoredText reads the database file directly. The second way shows what
 * is on disk even while PlayerPrefs holds newer values in memory.
 */
#include "Engine/Platform/PlayerPrefs.h"

#include "Engine/Platform/DataFolder.h"
#include "tests/Support/FileFaults.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <fstream>
#include <optional>

namespace
{

using Engine::DataFolder;
using Engine::PlayerPrefs;
namespace fs = std::filesystem;

class PlayerPrefsTest : public ::testing::Test
{
protected:
    // Members are built before this body runs, so m_folder already exists when its path becomes
    // the root.
    PlayerPrefsTest() { DataFolder::SetRoot(m_folder.Path()); }
    // The body of a destructor runs before the members go, so the root has left m_folder by the
    // time that folder is destroyed.
    ~PlayerPrefsTest() override { DataFolder::SetRoot(Testing::TestDataRoot()); }

    // Opens another folder and comes back, so that the next reads come from the file.
    void Reopen()
    {
        Testing::ScopedTempFolder elsewhere;
        DataFolder::SetRoot(elsewhere.Path());
        // Asking for a key while the root points elsewhere makes PlayerPrefs look in that folder.
        // It is new and empty, so "int" must be missing here even when the test's own folder holds
        // it.
        EXPECT_FALSE(PlayerPrefs::HasKey("int"));
        DataFolder::SetRoot(m_folder.Path());
    }

    // The text stored on disk for `key`, read with a connection of its own.
    [[nodiscard]] std::optional<std::string> StoredText(const std::string& key) const
    {
        sqlite3* db = nullptr;
        std::optional<std::string> result;
        // A read-only open never creates the file, so a missing database gives an empty result
        // instead of a new one that would disturb the test.
        if (sqlite3_open_v2((m_folder.Path() / "prefs.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK)
        {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &statement, nullptr) ==
                SQLITE_OK)
            {
                sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
                // SQLite owns the column text and frees it with the statement, so it is copied
                // into result before the finalize below. The copy ends at the first NUL.
                if (sqlite3_step(statement) == SQLITE_ROW)
                    result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            }
            // The statement has to go before the connection, because sqlite3_close refuses to
            // close while one is open. Finalizing a null statement, after a failed prepare, does
            // nothing.
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return result;
    }

    Testing::ScopedTempFolder m_folder;
    Testing::LogCapture m_log;
};

struct StringCase
{
    std::string key;
    std::string value;
};

TEST_F(PlayerPrefsTest, ValuesSurviveReopen)
{
    // Quotes and SQL fragments in keys and values must come back as plain text. The last value
    // needs its explicit length of 3: built from the literal alone, the string would stop at the
    // NUL and hold just "a".
    const StringCase strings[] = {
        {"plain", "hello"},
        {"empty", ""},
        {"Game.PlayerProfile_storage_$^", "{\"name\":\"Ann\"}"},
        {"'; DROP TABLE prefs; --", "x' OR '1'='1"},
        {"unicode ключ", "⚓ Кораблик"},
        {"nul", std::string("a\0b", 3)},
    };
    for (const auto& c : strings)
        PlayerPrefs::SetString(c.key, c.value);
    PlayerPrefs::SetInt("int", INT_MIN);
    PlayerPrefs::SetInt("int max", INT_MAX);
    // -0.125 is an exact binary fraction, so the check after reopening can use plain equality.
    PlayerPrefs::SetFloat("float", -0.125f);
    ASSERT_TRUE(PlayerPrefs::Save());

    Reopen();
    // The "default" fallback tells a stored empty string from a lost one: the "empty" key must
    // answer "" and not "default".
    for (const auto& c : strings)
        EXPECT_EQ(PlayerPrefs::GetString(c.key, "default"), c.value) << c.key;
    EXPECT_EQ(PlayerPrefs::GetInt("int"), INT_MIN);
    EXPECT_EQ(PlayerPrefs::GetInt("int max"), INT_MAX);
    EXPECT_EQ(PlayerPrefs::GetFloat("float"), -0.125f);
    EXPECT_EQ(PlayerPrefs::DatabasePath(), m_folder.Path() / "prefs.sqlite");
    EXPECT_EQ(m_log.Count(Engine::LogLevel::Error), 0);
}

TEST_F(PlayerPrefsTest, MissingKeyOrOtherKindAnswersTheDefault)
{
    // The text "12" would parse as a number, yet GetInt must answer its default: kinds are not
    // converted into each other.
    PlayerPrefs::SetString("text", "12");
    PlayerPrefs::SetInt("number", 12);
    EXPECT_EQ(PlayerPrefs::GetInt("text", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("number", 2.5f), 2.5f);
    EXPECT_EQ(PlayerPrefs::GetString("number", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetString("absent", "d"), "d");
    EXPECT_FALSE(PlayerPrefs::HasKey("absent"));
    EXPECT_TRUE(PlayerPrefs::HasKey("text"));
}

TEST_F(PlayerPrefsTest, ChangesReachTheFileOnlyOnSave)
{
    PlayerPrefs::SetString("key", "first");
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetString("key", "second");
    EXPECT_EQ(PlayerPrefs::GetString("key"), "second");
    EXPECT_EQ(StoredText("key"), "first");
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(StoredText("key"), "second");
}

TEST_F(PlayerPrefsTest, DeletionsArePersisted)
{
    PlayerPrefs::SetString("a", "1");
    PlayerPrefs::SetString("b", "2");
    ASSERT_TRUE(PlayerPrefs::Save());

    PlayerPrefs::DeleteKey("a");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    ASSERT_TRUE(PlayerPrefs::Save());
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_TRUE(PlayerPrefs::HasKey("b"));

    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetString("c", "3"); // set after DeleteAll survives it
    ASSERT_TRUE(PlayerPrefs::Save());
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_EQ(PlayerPrefs::GetString("c"), "3");
}

// Each damaged file is kept: a second one goes next to the first instead of over it.
TEST_F(PlayerPrefsTest, DamagedFileIsSetAsideAndSavingWorks)
{
    const char* damaged[] = {"this is not a database, just some text", "a second damaged file"};
    const fs::path kept[] = {m_folder.Path() / "prefs.sqlite.corrupt",
                             m_folder.Path() / "prefs.sqlite.corrupt.2"};
    // Round 0 saves 7 into a fresh database after its damaged file is moved to ".corrupt". Round 1
    // overwrites that good database with other text, which must go to ".corrupt.2", and saves 8.
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(damaged[i]);
        // PlayerPrefs is not called between the switch back and the write below, so the HasKey
        // after it is the first call to meet the damaged text.
        Reopen();
        std::ofstream(m_folder.Path() / "prefs.sqlite") << damaged[i];
        EXPECT_FALSE(PlayerPrefs::HasKey("int"));
        EXPECT_TRUE(m_log.Contains("[PlayerPrefs]"));
        PlayerPrefs::SetInt("int", 7 + i);
        EXPECT_TRUE(PlayerPrefs::Save());
        Reopen();
        EXPECT_EQ(PlayerPrefs::GetInt("int"), 7 + i);
    }
    for (int i = 0; i < 2; ++i)
    {
        std::ifstream in(kept[i]);
        std::string text;
        std::getline(in, text);
        EXPECT_EQ(text, damaged[i]) << kept[i];
    }
}

TEST_F(PlayerPrefsTest, ReadOnlyFolderKeepsValuesInMemoryAndReportsOnce)
{
    PlayerPrefs::SetString("kept", "on disk");
    ASSERT_TRUE(PlayerPrefs::Save());
    {
        Testing::ScopedReadOnlyFolder readOnly(m_folder.Path());
        // Reopening inside the block makes PlayerPrefs read the file while the folder is already
        // read-only. Reading must still work there.
        Reopen();
        EXPECT_EQ(PlayerPrefs::GetString("kept"), "on disk");
        PlayerPrefs::SetString("kept", "in memory");
        EXPECT_FALSE(PlayerPrefs::Save());
        EXPECT_FALSE(PlayerPrefs::Save());
        EXPECT_EQ(PlayerPrefs::GetString("kept"), "in memory");
        // Two saves failed, but the log holds a single error.
        EXPECT_EQ(m_log.Count(Engine::LogLevel::Error), 1);
        EXPECT_TRUE(m_log.Contains("[PlayerPrefs]"));
        EXPECT_EQ(StoredText("kept"), "on disk");
    }
    // Writable again: the kept change goes out with the next Save.
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(StoredText("kept"), "in memory");
}

TEST_F(PlayerPrefsTest, FolderThatCantExistKeepsValuesInMemory)
{
    const fs::path blocker = m_folder.Path() / "blocker";
    std::ofstream(blocker) << "a file where the data folder should be";
    // The parent of this root is a regular file, so no directory can be created below it.
    DataFolder::SetRoot(blocker / "data");
    PlayerPrefs::SetInt("int", 3);
    EXPECT_EQ(PlayerPrefs::GetInt("int"), 3);
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_TRUE(m_log.Contains("[PlayerPrefs]"));
}

TEST_F(PlayerPrefsTest, FullDiskFailsTheSaveAndKeepsTheOldValues)
{
    PlayerPrefs::SetString("big", "small");
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetString("big", std::string(256 * 1024, 'b'));
    {
        // The 256 KiB value can't fit under a limit of 64 KiB, so the write fails partway. The
        // limit ends with the block, before the file is read and the save is tried again.
        Testing::ScopedFileSizeLimit fullDisk(64 * 1024);
        EXPECT_FALSE(PlayerPrefs::Save());
    }
    EXPECT_TRUE(m_log.Contains("[PlayerPrefs]"));
    EXPECT_EQ(StoredText("big"), "small");
    // The failed save must not drop the pending value: this one writes it without another
    // SetString.
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(StoredText("big")->size(), 256u * 1024u);
}

} // namespace
