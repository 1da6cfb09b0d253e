// The translation files the game ships: complete in every language, in step with the list of
// identifiers, with the same variables as English, and drawable with the shipped font.
#include "Engine/Platform/DataFolder.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Scenes/Resources.h"
#include "Engine/UI/Text.h"
#include "TarnModules/Localization/CsvReader.h"
#include "TarnModules/Localization/Identifiers.h"
#include "TarnModules/Localization/Language.h"
#include "TarnModules/Localization/Localization.h"
#include "TarnModules/Localization/TranslationText.h"
#include "tests/Support/TestWorld.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace TarnModules::Localization;
using Values = std::vector<std::string>;

const std::filesystem::path FOLDER = std::filesystem::path(NAVAL_SOURCE_DIR) / "resources" / "Localization";

// Returns the raw bytes. Binary mode keeps line ends and malformed sequences as they are on disk,
// and a file that cannot be opened gives an empty string, so it is up to the caller to notice.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads one file of the folder through the game's own reader. Damage is reported as a failure of
// the running test, but the values read so far are still returned, so callers check the count
// before they index.
Values ReadValues(const std::string& name)
{
    const TranslationText read = ReadTranslationText(name, ReadFile(FOLDER / (name + ".txt")));
    EXPECT_TRUE(read.IsWhole()) << name << ": " << read.rejection;
    // The message is evaluated only when the expectation fails, so front() is reached only if
    // there is a problem to show.
    EXPECT_TRUE(read.problems.empty()) << name << ": " << read.problems.front();
    return read.values;
}

// Shares its name with the scope in Identifiers::ALL. That works because the lookup of a name
// before :: ignores functions.
Values Identifiers()
{
    return ReadValues("IDENTIFIERS");
}

// Each value of the Languages file is a JSON text describing one language. The name inside it
// doubles as the name of that language's translation file, which is how the tests below find the
// files. An entry that does not parse fails the test and is left out.
std::vector<std::string> LanguageNames()
{
    std::vector<std::string> names;
    for (const std::string& value : ReadValues("Languages"))
    {
        const std::optional<Language> language = Language::FromJson(value);
        EXPECT_TRUE(language.has_value()) << value;
        if (language)
            names.push_back(language->name);
    }
    return names;
}

// Bare names of the variables a meaning uses, the way translations bind them.
std::multiset<std::string> VariablesOf(const std::string& meaning)
{
    // A multiset, so repeats count: a translation that uses a variable once where English uses it
    // twice is unequal. The order of the variables is free, as word order differs between
    // languages.
    std::multiset<std::string> names;
    bool inside = false;
    std::string name;
    char previous = ' ';
    for (const char c : meaning)
    {
        // Each unescaped percent sign switches between outside and inside a name. In \"Level
        // %level%\" the first opens, the letters are collected, and the second stores \"level\".
        if (c == '%' && previous != '\\')
        {
            // Stored only at the closing sign, so \"100% sure\" yields nothing, and \"50%% off\"
            // yields nothing because the name between the signs is empty.
            if (inside && !name.empty())
                names.insert(name);
            name.clear();
            inside = !inside;
        }
        else if (c != '%' && inside)
            name.push_back(c);
        // Remembered so that a percent sign after a backslash is taken as plain text.
        previous = c;
    }
    return names;
}

// Checks for these six by name; a further language in the list does not fail here.
TEST(ShippedTranslations, ShipEnglishAndAtLeastFiveMoreLanguages)
{
    const std::vector<std::string> names = LanguageNames();
    for (const char* wanted : {"English", "German", "French", "Spanish", "Portuguese", "Russian"})
        EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
}

TEST(ShippedTranslations, TheIdentifierListIsTheGamesList)
{
    const Values identifiers = Identifiers();
    // Fatal, because the loop indexes both lists with the same position.
    ASSERT_EQ(identifiers.size(), Identifiers::ALL.size());
    for (size_t i = 0; i < identifiers.size(); ++i)
        EXPECT_EQ(identifiers[i], Identifiers::ALL[i]) << "at " << i;
    // A set drops repeats, so the sizes agree only if no identifier occurs twice.
    EXPECT_EQ(std::set<std::string>(identifiers.begin(), identifiers.end()).size(), identifiers.size())
        << "an identifier is listed twice";
}

// Meanings belong to identifiers by position alone, so the tests first compare the counts and then
// go through the files in step.
TEST(ShippedTranslations, EveryIdentifierHasAMeaningInEveryLanguage)
{
    const Values identifiers = Identifiers();
    const Values english = ReadValues("English");
    for (const std::string& name : LanguageNames())
    {
        const Values meanings = ReadValues(name);
        ASSERT_EQ(meanings.size(), identifiers.size()) << name;
        size_t same = 0;
        for (size_t i = 0; i < identifiers.size(); ++i)
        {
            // The entry for no identifier has nothing to translate and is exempt from the checks.
            if (identifiers[i] == Identifiers::NO_IDENTIFIER)
                continue;
            EXPECT_FALSE(meanings[i].empty()) << name << " " << identifiers[i];
            // The translator answers an unknown identifier with the identifier itself, so a
            // meaning equal to it would look like a missing translation.
            EXPECT_NE(meanings[i], identifiers[i]) << name << " " << identifiers[i];
            EXPECT_EQ(VariablesOf(meanings[i]), VariablesOf(english[i]))
                << name << " " << identifiers[i] << ": \"" << meanings[i] << "\"";
            // Some words are rightly the same in two languages, so equal meanings are counted
            // rather than failed one by one.
            same += meanings[i] == english[i] ? 1 : 0;
        }
        if (name != "English")
        {
            // The limit is a whole-number division: with 52 identifiers it would be 10, so at most
            // 9 meanings could equal the English ones.
            EXPECT_LT(same, identifiers.size() / 5)
                << name << " repeats too much English to be a translation";
        }
    }
}

// Before each meaning a language file names the identifier it belongs to (outside the quotes,
// where the reader skips it), so a meaning out of place is caught here.
std::vector<std::string> LabelsOf(const std::string& text)
{
    std::vector<std::string> labels;
    size_t at = 0;
    while (true)
    {
        const size_t open = text.find('"', at);
        if (open == std::string::npos)
            return labels;
        // Everything between the last closing quote and the next opening one is the label, line
        // break included, hence the trimming.
        std::string label = text.substr(at, open - at);
        // If the label is all blanks, the search gives npos and the erase empties it. It is still
        // added, so a missing label shows up as an empty entry instead of shifting the later ones.
        label.erase(0, label.find_first_not_of(" \t\r\n"));
        label.erase(label.find_last_not_of(" \t\r\n") + 1);
        labels.push_back(label);
        // Looks for the closing quote and steps over doubled ones, which stand for a quote inside
        // the value. In A \"x\"\"y\" the pair after x is skipped and the quote after y ends the
        // value.
        size_t close = open + 1;
        while ((close = text.find('"', close)) != std::string::npos && close + 1 < text.size() &&
               text[close + 1] == '"')
            close += 2;
        // The value never closes: its label is already stored and nothing after it can be trusted
        // to be one.
        if (close == std::string::npos)
            return labels;
        at = close + 1;
    }
}

// Compares the whole list at once, so a label that is missing, extra, misspelled or out of order
// fails for that language.
TEST(ShippedTranslations, EveryMeaningIsLabelledWithItsIdentifierInOrder)
{
    const Values identifiers = Identifiers();
    for (const std::string& name : LanguageNames())
        EXPECT_EQ(LabelsOf(ReadFile(FOLDER / (name + ".txt"))), identifiers) << name;
    // The labels are outside the values: the reader sees only the meanings.
    EXPECT_EQ(LabelsOf("A \"x\"\"y\"\nB \"two\nlines\"\n"), (std::vector<std::string>{"A", "B"}));
}

TEST(ShippedTranslations, EachLanguageNamesItselfInItsOwnWords)
{
    std::set<std::string> names;
    // The position in the identifier list is also the position in each language file. With at()
    // below, a file that is too short throws instead of being read past its end.
    const size_t index = static_cast<size_t>(
        std::find(Identifiers::ALL.begin(), Identifiers::ALL.end(), Identifiers::QX_LANGUAGE_CURRENT) -
        Identifiers::ALL.begin());
    for (const std::string& name : LanguageNames())
        names.insert(ReadValues(name).at(index));
    // The comparison is exact but unordered: a seventh language has to be added here, and two
    // languages giving the same name would leave the set too small.
    EXPECT_EQ(names,
              (std::set<std::string>{"English", "Deutsch", "Français", "Español", "Português", "Русский"}));
}

// SOURCES repeats the English meanings, EMPTY has one empty value for each identifier, and LONGEST
// has at each place a text as long as the longest meaning. They have to be updated together with
// the translations.
TEST(ShippedTranslations, DebugFilesMatchTheLanguages)
{
    const Values identifiers = Identifiers();
    const Values english = ReadValues("English");
    EXPECT_EQ(ReadValues("SOURCES"), english);
    EXPECT_EQ(ReadValues("EMPTY"), Values(identifiers.size(), ""));
    const Values longest = ReadValues("LONGEST");
    ASSERT_EQ(longest.size(), identifiers.size());
    // Read once before the loop, so the files are not parsed again for each identifier.
    std::map<std::string, Values> all;
    for (const std::string& name : LanguageNames())
        all[name] = ReadValues(name);
    for (size_t i = 0; i < identifiers.size(); ++i)
    {
        // Length is counted in code points, not bytes, or Cyrillic would win unfairly: \"Привет\"
        // is 6 code points but 12 bytes. Only the length is compared, so with a tie either text
        // will do.
        size_t widest = 0;
        for (const auto& [name, meanings] : all)
            widest = std::max(widest, Engine::DecodeUtf8(meanings[i]).size());
        EXPECT_EQ(Engine::DecodeUtf8(longest[i]).size(), widest) << identifiers[i];
    }
}

// Asks FreeType directly, without the game's atlas, and covers the regular and the bold face.
TEST(ShippedTranslations, TheShippedFontHasAGlyphForEveryCharacter)
{
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const char* font : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
    {
        FT_Face face = nullptr;
        const std::string path = (FOLDER.parent_path() / "Fonts" / font).string();
        ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0) << path;
        for (const std::string& name : LanguageNames())
            for (const std::string& meaning : ReadValues(name))
                for (const char32_t c : Engine::DecodeUtf8(meaning))
                {
                    if (c == U'\n') // a line break is layout, not a glyph
                        continue;
                    // FreeType returns index 0 for a character the face has no glyph for.
                    EXPECT_NE(FT_Get_Char_Index(face, c), 0u)
                        << font << " lacks U+" << std::hex << static_cast<uint32_t>(c) << " of " << name;
                }
        // A face belongs to the library that opened it, so it is released first.
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

// The whole module over the shipped files: every language loads without a complaint.
TEST(ShippedTranslations, EveryLanguageLoadsCleanlyThroughTheModule)
{
    // The resource root is shared by the whole process, so the old one is kept and put back at the
    // end.
    const std::filesystem::path previous = Engine::Resources::Root();
    Engine::Resources::SetRoot(FOLDER.parent_path());
    Engine::PlayerPrefs::DeleteAll();
    Localization::Shutdown();
    setenv("LANG", "en_US.UTF-8", 1); // a system language the game supports: no fallback warning
    // LANGUAGE and LC_ALL commonly take precedence over LANG, so they must not be left set.
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    // Begins after the setup, so the counts below cover the loading and the lookups.
    Testing::LogCapture log;
    for (const std::string& name : LanguageNames())
    {
        ASSERT_TRUE(Localization::SetLanguage(name));
        EXPECT_EQ(Localization::language()->name, name);
        for (const std::string_view identifier : Identifiers::ALL)
        {
            if (identifier == Identifiers::NO_IDENTIFIER)
                continue;
            // An identifier that comes back unchanged has no meaning loaded.
            EXPECT_NE(Localization::GetTranslation(identifier), identifier) << name;
        }
    }
    // Counted before the shutdown, so messages from closing down cannot affect the result.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
    Localization::Shutdown();
    Engine::Resources::SetRoot(previous);
}

} // namespace
