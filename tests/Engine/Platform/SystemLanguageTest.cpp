/*
 * Checks that locale codes map to language names, first through FromLocale with explicit parts,
 * then through Name, which reads the environment. The second test changes variables of the whole
 * process, so the order of its calls matters.
 */
#include "Engine/Platform/SystemLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

using Engine::SystemLanguage;

TEST(SystemLanguage, LocalesMapToLanguageNames)
{
    struct Case
    {
        const char* language;
        const char* country;
        const char* name;
    };
    // The region or script may come in the language part ("pt_PT", "zh-Hant"), and letter case is
    // ignored ("RU", "ru"). For Chinese it decides the name, for Portuguese it doesn't.
    const Case cases[] = {
        {"en", "US", "English"},
        {"de", "AT", "German"},
        {"fr", "", "French"},
        {"es", "MX", "Spanish"},
        {"pt", "BR", "Portuguese"},
        {"pt_PT", "", "Portuguese"},
        {"ru", "", "Russian"},
        {"RU", "ru", "Russian"},
        {"uk", "UA", "Ukrainian"},
        {"zh", "CN", "ChineseSimplified"},
        {"zh", "TW", "ChineseTraditional"},
        {"zh-Hant", "", "ChineseTraditional"},
        {"zh_HK", "", "ChineseTraditional"},
        {"nb", "NO", "Norwegian"},
        {"C", "", "Unknown"},
        {"tlh", "", "Unknown"},
        {"", "", "Unknown"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemLanguage::FromLocale(c.language, c.country), c.name)
            << c.language << "_" << c.country;
}

TEST(SystemLanguage, ReadsThePreferredLocaleOfTheSystem)
{
    // Either variable could override LANG, so both are removed before the loop relies on LANG
    // alone.
    unsetenv("LC_ALL");
    unsetenv("LANGUAGE");
    struct Case
    {
        const char* lang;
        const char* name;
    };
    for (const Case c :
         {Case{"ru_RU.UTF-8", "Russian"}, Case{"pt_BR.UTF-8", "Portuguese"}, Case{"C", "Unknown"}})
    {
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(SystemLanguage::Name(), c.name) << c.lang;
    }
    // The first locale that names a known language wins.
    setenv("LANG", "C", 1);
    // "xx" names no known language and is passed over, "de_DE" matches, and "fr" is not reached.
    setenv("LANGUAGE", "xx:de_DE:fr", 1);
    EXPECT_EQ(SystemLanguage::Name(), "German");
    unsetenv("LANGUAGE");
}

} // namespace
