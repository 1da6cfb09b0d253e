/*
 * Checks how a translation file is picked from the saved cache or the shipped resources. A test
 * saves files under an id and then calls TryLoad: the cached copy serves if the id matches and the
 * copy is still whole and readable, otherwise the shipped one does. The two German texts differ,
 * so the loaded value itself tells where it came from. The saved id is kept in PlayerPrefs, apart
 * from the files in the cache folder.
 */
#include "TarnModules/Localization/FileController.h"

#include "Engine/Platform/PlayerPrefs.h"
#include "TarnModules/Localization/Localization.h"
#include "tests/TarnModules/Localization/LocalizationFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{

using TarnModules::Localization::DebugMode;
using TarnModules::Localization::FileController;
using TarnModules::Localization::Localization;
using Values = std::vector<std::string>;

class FileControllerTest : public Testing::LocalizationFixture
{
protected:
    // The base constructor has already created the scratch folder, so the shipped file can be
    // written here.
    FileControllerTest() { WriteValues("German", {"Spielen (shipped)"}); }

    // A cached copy saved properly for `id`.
    void SaveGerman(const std::string& id, const std::string& text = "\"Spielen (cached)\"")
    {
        // ASSERT_TRUE leaves only this helper on failure; the calling test goes on.
        ASSERT_TRUE(m_files.SaveFiles(id, {{"German.txt", text}}));
    }
    // Overwrites the cached file behind the manifest's back.
    void DamageCachedGerman(const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the new bytes are on disk
        // before the next load. The cache folder must exist already, so save first.
        std::ofstream(FileController::CacheFolder() / "German.txt", std::ios::binary | std::ios::trunc)
            << text;
    }
    // Uses EXPECT_TRUE because the ASSERT macros can't be used in a function that returns a value.
    Values Load(std::optional<std::string_view> id)
    {
        Values content;
        EXPECT_TRUE(m_files.TryLoad("German", id, content));
        return content;
    }

    FileController m_files;
};

TEST_F(FileControllerTest, AWholeCopyForTheSameIdComesFromTheCache)
{
    SaveGerman("v2");
    EXPECT_EQ(Engine::PlayerPrefs::GetString("LocalizationModule_SavedId"), "v2");
    EXPECT_EQ(Load("v2"), Values{"Spielen (cached)"});
    EXPECT_TRUE(m_files.anyFileLoadedFromCache);
    EXPECT_TRUE(m_log.Contains("Returning 'German' from saved cache."));
}

TEST_F(FileControllerTest, TheShippedFileServesOtherwise)
{
    // Both rounds find a whole cached copy for v2, so only the id keeps it from being used.
    SaveGerman("v2");
    struct Case
    {
        const char* what;
        std::optional<std::string_view> id;
    };
    for (const Case c : {Case{"another id", "v3"}, Case{"no id at all", std::nullopt}})
    {
        // Cleared for each round, or the line logged by the first would satisfy the check in the
        // second.
        m_log.Clear();
        EXPECT_EQ(Load(c.id), Values{"Spielen (shipped)"}) << c.what;
        EXPECT_TRUE(m_log.Contains("Returning 'German' from built in resources.")) << c.what;
    }
    EXPECT_FALSE(m_files.anyFileLoadedFromCache);
}

TEST_F(FileControllerTest, ADamagedCachedCopyFallsBackToTheShippedOne)
{
    struct Case
    {
        const char* name;
        std::string saved;   // what SaveFiles wrote
        std::string damaged; // what the file holds afterwards ("" = left as saved)
        const char* why;
    };
    // The first two cases change the file after saving, so it no longer matches the manifest;
    // ChangedSameSize keeps the length, which a size check alone would miss. The other three are
    // damaged before saving: SaveFiles accepts them, and the fault shows when the content is read.
    const Case cases[] = {
        {"CutShort", "\"Spielen (cached)\",\"Zurück\"", "\"Spielen (cached)\",\"Zur",
         "not the copy that was saved"},
        {"ChangedSameSize", "\"Spielen (cached)\"", "\"Spielen (CACHED)\"", "not the copy that was saved"},
        {"SavedUnterminated", "\"Spielen", "", "ends inside a quoted value"},
        {"SavedNotUtf8", "\"Spi\xE9len\"", "", "not UTF-8"},
        {"SavedWithoutValues", "no quotes here", "", "holds no values"},
    };
    for (const Case& c : cases)
    {
        // Saving again replaces the damaged file of the round before.
        SaveGerman("v2", c.saved);
        if (!c.damaged.empty())
            DamageCachedGerman(c.damaged);
        m_log.Clear();
        EXPECT_EQ(Load("v2"), Values{"Spielen (shipped)"}) << c.name;
        EXPECT_TRUE(m_log.Contains(c.why)) << c.name;
        EXPECT_TRUE(m_log.Contains("The cached 'German' is not used")) << c.name;
    }
    EXPECT_FALSE(m_files.anyFileLoadedFromCache);
}

TEST_F(FileControllerTest, ACachedFileWithoutAManifestIsNotTrusted)
{
    SaveGerman("v2");
    // The saved id and German.txt are both still there; without the manifest there is nothing to
    // check the file against.
    std::filesystem::remove(FileController::CacheFolder() / FileController::MANIFEST_FILE_NAME);
    EXPECT_EQ(Load("v2"), Values{"Spielen (shipped)"});
}

TEST_F(FileControllerTest, NamesThatWouldLeaveTheFolderAreRefused)
{
    for (const char* name : {"../escape.txt", "sub/dir.txt", "..", ".manifest", ""})
    {
        EXPECT_FALSE(m_files.SaveFiles("v9", {{name, "\"x\""}})) << name;
        EXPECT_FALSE(std::filesystem::exists(FileController::CacheFolder().parent_path() / "escape.txt"));
    }
    // A refused save must not store its id either, or the preferences would name a copy that was
    // not written.
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("LocalizationModule_SavedId"));
}

TEST_F(FileControllerTest, SavingReplacesTheWholeCacheAndClearingRemovesIt)
{
    ASSERT_TRUE(m_files.SaveFiles("v1", {{"German.txt", "\"alt\""}, {"French.txt", "\"vieux\""}}));
    ASSERT_TRUE(m_files.SaveFiles("v2", {{"German.txt", "\"neu\""}}));
    // French.txt belonged to v1 only; left behind, it could pass for a part of v2.
    EXPECT_FALSE(std::filesystem::exists(FileController::CacheFolder() / "French.txt"));
    EXPECT_EQ(Load("v2"), Values{"neu"});
    m_files.ClearCacheFolder();
    EXPECT_FALSE(std::filesystem::exists(FileController::CacheFolder()));
    EXPECT_EQ(Load("v2"), Values{"Spielen (shipped)"});
    m_files.ClearCacheFolder(); // nothing there: no fault
}

TEST_F(FileControllerTest, AFileFoundNowhereFails)
{
    // Starts with a value to show that a failed load empties the output rather than leaving old
    // content in it.
    Values content{"stale"};
    EXPECT_FALSE(m_files.TryLoad("Klingon", "v1", content));
    EXPECT_TRUE(content.empty());
    // Compared letter for letter, so the spelling here has to follow the logged message.
    EXPECT_TRUE(m_log.Contains("Couldn't load file [Klingon] wiht localization id [v1]"));
}

TEST_F(FileControllerTest, DebugModesWaitUntilTheCacheIsCleared)
{
    WriteSmallGame();
    // The key equals the id saved below, and both are in place before the first call starts the
    // module. "Gecached" then proves that the cached German is in use.
    std::ofstream(Resources() / "Localization" / "Settings.json") << R"({"remoteLocalizationKey": "v2"})";
    ASSERT_TRUE(m_files.SaveFiles("v2", {{"German.txt", "\"Gecached\",\"Level %level%\",\"Zurück\""}}));
    ASSERT_TRUE(Localization::SetLanguage("German"));
    EXPECT_EQ(Localization::GetTranslation("QX_PLAY"), "Gecached");
    Localization::StartDebugMode(DebugMode::IDENTIFIERS);
    // The debug mode is refused while cached files exist: the language stays German and the log
    // asks for the cache to be deleted.
    EXPECT_EQ(Localization::language()->name, "German");
    EXPECT_TRUE(m_log.Contains("Before using a DebugMode, please Delete the cached files"));
    Localization::ClearCacheFolder();
    EXPECT_FALSE(std::filesystem::exists(FileController::CacheFolder()));
}

} // namespace
