/*
 * Runs the static Localization module from start to lookup: choice of language, switching,
 * variables, listeners, damaged files and debug modes. The module starts on first use, so a test
 * first writes its files, environment and stored preferences, and its first call then picks them
 * up. Values belong to identifiers by position: the second value of a language file translates the
 * second entry of IDENTIFIERS. The fixture shuts the module down before and after each test, so a
 * language chosen in one does not carry over. Results are read from return values, the stored
 * preference and the captured log.
 */
#include "TarnModules/Localization/Localization.h"

#include "Engine/Platform/PlayerPrefs.h"
#include "TarnModules/Localization/LocalizationLog.h"
#include "TarnModules/Localization/Translator.h"
#include "tests/TarnModules/Localization/LocalizationFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using TarnModules::Localization::DebugMode;
using TarnModules::Localization::Localization;
using Testing::LocalizationFixture;

class LocalizationTest : public LocalizationFixture
{
protected:
    int CountLanguageChanges() { return m_changes; }
    void CountChanges()
    {
        // Called after a test's first SetLanguage, so that the opening switch is not counted. The
        // lambda holds `this`, so it may be notified only while the fixture lives.
        Localization::onLanguageChanged().Subscribe([this] { ++m_changes; });
    }

    int m_changes = 0;
};

TEST_F(LocalizationTest, StartsInTheSystemLanguageAndTranslates)
{
    WriteSmallGame();
    // Has to come before the first call into the module, which is the GetTranslation below. The
    // Austrian locale still selects German: the region does not matter here.
    setenv("LANG", "de_AT.UTF-8", 1);
    EXPECT_EQ(Localization::GetTranslation("QX_PLAY"), "Spielen");
    EXPECT_EQ(Localization::language()->name, "German");
    EXPECT_EQ(Localization::languages().size(), 2u);
    // The fixture builds the id from the first two letters of the name and leaves their case
    // alone.
    EXPECT_EQ(Localization::languages()[1]->id, "Ge");
    EXPECT_TRUE(m_log.Contains("German detected as System Language"));
    EXPECT_TRUE(m_log.Contains("<color=#00B2AB>[Localization] </color>Initializing"));
    // The system's choice is stored as the player's until the player picks another.
    EXPECT_EQ(Engine::PlayerPrefs::GetString("Localization/Language"), "German");
}

TEST_F(LocalizationTest, AnUnsupportedSystemLanguageFallsBackToEnglish)
{
    WriteSmallGame();
    // Two kinds of fallback are told apart by log level: a language that was recognized but has no
    // translation gives a warning, an unrecognized locale just an info line.
    struct Case
    {
        const char* locale;
        const char* detected;
        Engine::LogLevel level; // of the fallback line
    };
    const Case cases[] = {
        {"zh_CN.UTF-8", "ChineseSimplified", Engine::LogLevel::Warning},
        {"uk_UA.UTF-8", "Ukrainian", Engine::LogLevel::Warning},
        // No language the system names is known: English is no surprise, only noted.
        {"C", "Unknown", Engine::LogLevel::Info},
        {"tlh_QO", "Unknown", Engine::LogLevel::Info},
    };
    for (const Case& c : cases)
    {
        // The module detects the language at its start, so each round needs a fresh one. The
        // preferences go too, since a stored choice would win over LANG.
        Localization::Shutdown();
        Engine::PlayerPrefs::DeleteAll();
        m_log.Clear();
        setenv("LANG", c.locale, 1);
        EXPECT_EQ(Localization::language()->name, "English") << c.locale;
        EXPECT_EQ(Localization::GetTranslation("QX_BACK"), "Back");
        EXPECT_TRUE(m_log.Contains(std::string(c.detected) + " detected as System Language")) << c.locale;
        const std::string fallback =
            std::string(c.detected) + " is not a supported System Language. Using English instead";
        // Contains would prove the text but not its level, so the line itself is looked up.
        const auto line = std::find_if(m_log.Lines().begin(), m_log.Lines().end(),
                                       [&](const Testing::LogLine& l)
                                       { return l.text.find(fallback) != std::string::npos; });
        // Ends the test if the line is missing; the next check dereferences the iterator.
        ASSERT_NE(line, m_log.Lines().end()) << c.locale;
        EXPECT_EQ(line->level, c.level) << c.locale;
    }
}

TEST_F(LocalizationTest, TheStoredChoiceWinsOverTheSystemLanguage)
{
    // The fixture sets the system language to English, so a German text can only come from the
    // stored choice.
    WriteSmallGame();
    Engine::PlayerPrefs::SetString("Localization/Language", "German");
    EXPECT_EQ(Localization::GetTranslation("QX_BACK"), "Zurück");
}

TEST_F(LocalizationTest, LanguagesMatchByCaseInsensitivePartOfTheName)
{
    WriteSmallGame();
    struct Case
    {
        const char* asked;
        const char* chosen;
    };
    // "ERMA" is found inside "German" once case is ignored. Each text matches just one of the two
    // names, so the order of several matches is not covered here.
    for (const Case c :
         {Case{"german", "German"}, Case{"Eng", "English"}, Case{"ERMA", "German"}, Case{"GERMAN", "German"}})
    {
        ASSERT_TRUE(Localization::SetLanguage(c.asked)) << c.asked;
        EXPECT_EQ(Localization::language()->name, c.chosen) << c.asked;
        // The full name is stored, not the fragment that was asked for.
        EXPECT_EQ(Engine::PlayerPrefs::GetString("Localization/Language"), c.chosen);
    }
}

TEST_F(LocalizationTest, AnUnsupportedNameChangesNothing)
{
    WriteSmallGame();
    ASSERT_TRUE(Localization::SetLanguage("German"));
    CountChanges();
    // Cleared so that the single error counted below belongs to the refused call.
    m_log.Clear();
    EXPECT_FALSE(Localization::SetLanguage("Klingon"));
    EXPECT_EQ(Localization::language()->name, "German");
    EXPECT_EQ(Engine::PlayerPrefs::GetString("Localization/Language"), "German");
    EXPECT_EQ(CountLanguageChanges(), 0);
    EXPECT_TRUE(m_log.Contains("\"Klingon\" is not a supported language"));
    EXPECT_EQ(m_log.Count(Engine::LogLevel::Error), 1);
}

TEST_F(LocalizationTest, SettingTheSameLanguageAgainStoresButDoesNotNotify)
{
    WriteSmallGame();
    ASSERT_TRUE(Localization::SetLanguage("English"));
    CountChanges();
    // With the key gone, finding it again below proves that the second call stored the choice even
    // though the language did not change.
    Engine::PlayerPrefs::DeleteKey("Localization/Language");
    ASSERT_TRUE(Localization::SetLanguage("english"));
    EXPECT_EQ(CountLanguageChanges(), 0);
    EXPECT_EQ(Engine::PlayerPrefs::GetString("Localization/Language"), "English");
    // A real switch shows that the listener works; without it, the zero above could also mean a
    // dead subscription.
    ASSERT_TRUE(Localization::SetLanguage("German"));
    EXPECT_EQ(CountLanguageChanges(), 1);
}

TEST_F(LocalizationTest, AChoiceForOneRunIsNotStored)
{
    WriteSmallGame();
    // Stored beforehand, so that an unwanted write of "German" would show.
    Engine::PlayerPrefs::SetString("Localization/Language", "English");
    ASSERT_TRUE(Localization::SetLanguage("German", false));
    EXPECT_EQ(Localization::GetTranslation("QX_PLAY"), "Spielen");
    EXPECT_EQ(Engine::PlayerPrefs::GetString("Localization/Language"), "English");
}

TEST_F(LocalizationTest, ListenersFollowLanguageAndVariables)
{
    WriteSmallGame();
    ASSERT_TRUE(Localization::SetLanguage("English"));
    std::vector<std::string> heard;
    // The listener is called at once with the current text. As `level` has no value yet, its name
    // stands in, which gives "Level level". Setting 4 gives "Level 4" and the switch to German
    // "Stufe 4". The change to 5 comes after listening stopped, so it is not heard, though
    // GetTranslation does return "Stufe 5".
    const auto id = Localization::StartListeningForChanges("QX_LEVEL_X",
                                                           [&](const std::string& t) { heard.push_back(t); });
    Localization::SetVariable("level", "4");
    ASSERT_TRUE(Localization::SetLanguage("German"));
    Localization::StopListeningForChanges("QX_LEVEL_X", id);
    Localization::SetVariable("level", "5");
    EXPECT_EQ(heard, (std::vector<std::string>{"Level level", "Level 4", "Stufe 4"}));
    EXPECT_EQ(Localization::GetTranslation("QX_LEVEL_X"), "Stufe 5");
    // No SOURCES file was written, and the identifier comes back in its place.
    EXPECT_EQ(Localization::GetSource("QX_LEVEL_X"), "QX_LEVEL_X");
}

TEST_F(LocalizationTest, WithoutLanguagesEveryTextShowsItsIdentifier)
{
    // No Languages file is written, which leaves the list empty. language() can still be
    // dereferenced: it gives a language named "None".
    WriteValues("IDENTIFIERS", {"QX_PLAY"});
    EXPECT_TRUE(Localization::languages().empty());
    EXPECT_EQ(Localization::language()->name, "None");
    EXPECT_EQ(Localization::GetTranslation("QX_PLAY"), "QX_PLAY");
    EXPECT_TRUE(m_log.Contains("Please, setup the module first"));
    EXPECT_TRUE(
        m_log.Contains("Couldn't load file [Languages] wiht localization id []. it was not cached in file "
                       "system and also not found in resources"));
    // With no languages listed, even English has nothing to match.
    EXPECT_FALSE(Localization::SetLanguage("English"));
}

TEST_F(LocalizationTest, AMissingLanguageFileKeepsMeaningsButStillSwitches)
{
    WriteSmallGame();
    // Replaces the list written by WriteSmallGame and adds French, for which there is no
    // translation file. The switch succeeds and is notified, but the texts stay German, the last
    // ones that loaded.
    WriteLanguages({"English", "German", "French"});
    ASSERT_TRUE(Localization::SetLanguage("German"));
    CountChanges();
    ASSERT_TRUE(Localization::SetLanguage("French"));
    EXPECT_EQ(Localization::language()->name, "French");
    EXPECT_EQ(CountLanguageChanges(), 1);
    EXPECT_EQ(Localization::GetTranslation("QX_PLAY"), "Spielen");
    EXPECT_TRUE(m_log.Contains("Couldn't load file [French]"));
}

TEST_F(LocalizationTest, ALanguageFileWithFewerValuesShowsTheIdentifiersOfTheRest)
{
    WriteSmallGame();
    // The one value goes to the first identifier. The other two show their identifiers and do not
    // keep the English texts, unlike with a file that is missing altogether.
    WriteValues("German", {"Spielen"});
    ASSERT_TRUE(Localization::SetLanguage("English"));
    m_log.Clear();
    ASSERT_TRUE(Localization::SetLanguage("German"));
    EXPECT_EQ(Localization::GetTranslation("QX_PLAY"), "Spielen");
    EXPECT_EQ(Localization::GetTranslation("QX_LEVEL_X"), "QX_LEVEL_X");
    EXPECT_EQ(Localization::GetTranslation("QX_BACK"), "QX_BACK");
    EXPECT_TRUE(m_log.Contains("'German' holds 1 values for 3 identifiers"));
}

TEST_F(LocalizationTest, ExtraValuesAreIgnoredWithAWarning)
{
    WriteSmallGame();
    // Four values for three identifiers: the first three keep their places and "Übrig" is dropped.
    WriteValues("German", {"Spielen", "Level %level%", "Zurück", "Übrig"});
    ASSERT_TRUE(Localization::SetLanguage("German"));
    EXPECT_EQ(Localization::GetTranslation("QX_BACK"), "Zurück");
    EXPECT_TRUE(m_log.Contains("the last 1 are ignored"));
}

// Damaged shipped files: each is logged, its identifiers shown, and nothing crashes.
struct DamagedFileCase
{
    const char* name;
    // Goes to the file byte for byte through WriteFile, without the quoting that WriteValues adds.
    std::string german;
    const char* logged;
    const char* play; // what QX_PLAY shows afterwards
};

// The fixture is already a ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DamagedLanguageFile : public LocalizationFixture, public ::testing::WithParamInterface<DamagedFileCase>
{
};

TEST_P(DamagedLanguageFile, IsReportedAndShowsIdentifiers)
{
    WriteSmallGame();
    WriteFile("German", GetParam().german);
    // English loads first, so a leftover "Play" or "Back" would reveal that the damaged file had
    // not replaced the old texts.
    ASSERT_TRUE(Localization::SetLanguage("English"));
    m_log.Clear();
    ASSERT_TRUE(Localization::SetLanguage("German"));
    EXPECT_EQ(Localization::language()->name, "German");
    EXPECT_EQ(Localization::GetTranslation("QX_PLAY"), GetParam().play);
    // No case holds a readable third value, so this is the same for all of them.
    EXPECT_EQ(Localization::GetTranslation("QX_BACK"), "QX_BACK");
    EXPECT_TRUE(m_log.Contains(GetParam().logged)) << GetParam().name;
    // At least one, because the number of error lines is not part of what is promised.
    EXPECT_GE(m_log.Count(Engine::LogLevel::Error), 1);
}

// Truncated keeps its first value and drops the open one. NotUtf8 is refused whole, so even its
// plain first value is not shown. Its literal is split after \xFC because the following c would be
// read as another hex digit. Huge is 5 * 1024 * 1024 = 5,242,880 quote characters, enough to pass
// the size limit.
INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedLanguageFile,
    ::testing::Values(DamagedFileCase{"Truncated", "\"Spielen\"\n\"Lev", "ends inside a quoted value",
                                      "Spielen"},
                      DamagedFileCase{"NotUtf8",
                                      "\"Spielen\"\n\"Zur\xFC"
                                      "ck\"",
                                      "is not UTF-8 text", "QX_PLAY"},
                      DamagedFileCase{"Empty", "", "holds 0 values for 3 identifiers", "QX_PLAY"},
                      DamagedFileCase{"Huge", std::string(5 * 1024 * 1024, '"'), "more than", "QX_PLAY"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalizationTest, AByteOrderMarkIsSkippedWithAWarning)
{
    WriteSmallGame();
    // The first three bytes are the UTF-8 byte-order mark; the first value must still land on the
    // first identifier.
    WriteFile("German", "\xEF\xBB\xBF\"Spielen\",\"Level %level%\",\"Zurück\"");
    ASSERT_TRUE(Localization::SetLanguage("German"));
    EXPECT_EQ(Localization::GetTranslation("QX_PLAY"), "Spielen");
    EXPECT_TRUE(m_log.Contains("starts with a byte-order mark"));
}

TEST_F(LocalizationTest, BadLanguageRecordsAreSkipped)
{
    // Five records, two of them usable. The second is not JSON, the third has no name, and the
    // fourth has a name with path separators, which matters because the name becomes a file name.
    // German lacks an id and is kept with an empty one. The log counts values from one, so "not
    // json" is value 2.
    WriteValues("Languages", {"{\"name\":\"English\",\"id\":\"en\"}", "not json", "{\"id\":\"xx\"}",
                              "{\"name\":\"../../secrets\",\"id\":\"zz\"}", "{\"name\":\"German\"}"});
    WriteValues("IDENTIFIERS", {"QX_PLAY"});
    WriteValues("English", {"Play"});
    ASSERT_EQ(Localization::languages().size(), 2u);
    EXPECT_EQ(Localization::languages()[0]->name, "English");
    EXPECT_EQ(Localization::languages()[1]->name, "German");
    EXPECT_EQ(Localization::languages()[1]->id, "");
    EXPECT_TRUE(m_log.Contains("Languages value 2 is skipped: not a JSON object"));
    EXPECT_TRUE(m_log.Contains("can't name a translation file"));
}

TEST_F(LocalizationTest, DebugModesShowTheirFilesAndStopRestoresTheChoice)
{
    WriteSmallGame();
    WriteValues("SOURCES", {"Play", "Level %level%", "Back"});
    // Values that are present but empty show as empty text; values that are missing would show
    // their identifiers.
    WriteValues("EMPTY", {"", "", ""});
    ASSERT_TRUE(Localization::SetLanguage("German"));
    Localization::StartDebugMode(DebugMode::IDENTIFIERS);
    EXPECT_EQ(Localization::language()->name, "IDENTIFIERS");
    EXPECT_EQ(Localization::GetTranslation("QX_BACK"), "QX_BACK");
    Localization::StartDebugMode(DebugMode::SOURCES);
    EXPECT_EQ(Localization::GetTranslation("QX_BACK"), "Back");
    Localization::StartDebugMode(DebugMode::EMPTY);
    EXPECT_EQ(Localization::GetTranslation("QX_BACK"), "");
    EXPECT_TRUE(m_log.Contains("Set Debug Mode: EMPTY"));
    // The debug modes leave the stored choice alone, and StopDebugMode ends up back at German.
    EXPECT_EQ(Engine::PlayerPrefs::GetString("Localization/Language"), "German");
    Localization::StopDebugMode();
    EXPECT_EQ(Localization::language()->name, "German");
    EXPECT_EQ(Localization::GetTranslation("QX_BACK"), "Zurück");
}

TEST_F(LocalizationTest, UpdatingTranslationsWarnsThatThereIsNoRemoteSource)
{
    WriteSmallGame();
    const Engine::Task<void> update = Localization::UpdateTranslations();
    // The task is already complete on return, so there is nothing to wait for.
    EXPECT_TRUE(update.IsCompleted());
    // The log has not been cleared, so this also shows that nothing before the update raised a
    // warning.
    EXPECT_EQ(m_log.Count(Engine::LogLevel::Warning), 1);
    EXPECT_TRUE(m_log.Contains("remote content module is not present"));
}

} // namespace
