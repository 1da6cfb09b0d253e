#pragma once
// The language the player's system asks for, named in English the way the game's language
// list names languages ("English", "German", "ChineseSimplified"), or "Unknown".

#include <string>
#include <string_view>

namespace Engine
{

class SystemLanguage
{
public:
    // From the first of the system's preferred locales (SDL_GetPreferredLocales) that names a
    // known language; "Unknown" when none does or the system reports none.
    [[nodiscard]] static std::string Name();
    // The language of one locale: a language code with an optional country or script
    // ("pt_BR", "zh-Hant", "ru"); "Unknown" for codes outside the table.
    [[nodiscard]] static std::string FromLocale(std::string_view language, std::string_view country = {});
};

} // namespace Engine
