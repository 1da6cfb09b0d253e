/*
 * Turns the user's preferred locales, as SDL lists them, into an English language name. Name walks
 * the list in order and hands each entry to FromLocale, which splits and lowercases the code,
 * treats Chinese apart and looks up the rest in a table. The first locale with a known name wins;
 * UNKNOWN is both the answer for an unlisted code and the signal to try the next entry.
 */
#include "Engine/Platform/SystemLanguage.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace Engine
{
namespace
{

constexpr std::string_view UNKNOWN = "Unknown";

// ISO 639-1 codes to English names; Chinese is split by script below.
constexpr std::array<std::pair<std::string_view, std::string_view>, 42> NAMES{{
    {"af", "Afrikaans"},  {"ar", "Arabic"},        {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"ca", "Catalan"},    {"cs", "Czech"},         {"da", "Danish"},     {"de", "German"},
    {"el", "Greek"},      {"en", "English"},       {"es", "Spanish"},    {"et", "Estonian"},
    {"eu", "Basque"},     {"fi", "Finnish"},       {"fo", "Faroese"},    {"fr", "French"},
    {"he", "Hebrew"},     {"hi", "Hindi"},         {"hu", "Hungarian"},  {"id", "Indonesian"},
    {"is", "Icelandic"},  {"it", "Italian"},       {"ja", "Japanese"},   {"ko", "Korean"},
    {"lt", "Lithuanian"}, {"lv", "Latvian"},       {"nb", "Norwegian"},  {"nl", "Dutch"},
    {"nn", "Norwegian"},  {"no", "Norwegian"},     {"pl", "Polish"},     {"pt", "Portuguese"},
    {"ro", "Romanian"},   {"ru", "Russian"},       {"sk", "Slovak"},     {"sl", "Slovenian"},
    {"sv", "Swedish"},    {"th", "Thai"},          {"tr", "Turkish"},    {"uk", "Ukrainian"},
    {"vi", "Vietnamese"}, {"sr", "SerboCroatian"},
}};

std::string Lower(std::string_view text)
{
    std::string lower(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

} // namespace

std::string SystemLanguage::FromLocale(std::string_view language, std::string_view country)
{
    // "zh-Hant" and "pt_BR" arrive in one piece from some systems.
    if (const size_t split = language.find_first_of("-_"); split != std::string_view::npos)
    {
        // An explicit country wins over the suffix. This must precede the cut below, which drops
        // the suffix: "pt_BR" becomes "pt" with country "BR".
        if (country.empty())
            country = language.substr(split + 1);
        language = language.substr(0, split);
    }
    const std::string code = Lower(language);
    if (code == "zh")
    {
        const std::string region = Lower(country);
        // The script can land in the region: "zh-Hant" without a country gives "hant", hence
        // ChineseTraditional. An empty region gives ChineseSimplified.
        const bool traditional = region == "tw" || region == "hk" || region == "mo" || region == "hant";
        return traditional ? "ChineseTraditional" : "ChineseSimplified";
    }
    for (const auto& [known, name] : NAMES)
        if (known == code)
            return std::string(name);
    return std::string(UNKNOWN);
}

std::string SystemLanguage::Name()
{
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales)
        return std::string(UNKNOWN);
    std::string found(UNKNOWN);
    for (const SDL_Locale* locale = locales; locale->language; ++locale)
    {
        // A locale may have no country, and a string_view must not be built from a null pointer.
        std::string name = FromLocale(locale->language, locale->country ? locale->country : "");
        if (name != UNKNOWN)
        {
            found = std::move(name);
            break;
        }
    }
    // The list belongs to the caller, so the loop breaks instead of returning; found is its own
    // copy and outlives it.
    SDL_free(locales);
    return found;
}

} // namespace Engine
