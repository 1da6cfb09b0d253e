#pragma once
// A language the translation files support: its name (shown to the player and naming its
// file) and an id (a language code). Which language is current is decided by object
// identity: two records with the same name and id are still two languages.

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace TarnModules::Localization
{

class Language
{
public:
    // A language named by one text takes it as both name and id.
    explicit Language(std::string nameAndId) : name(nameAndId), id(std::move(nameAndId)) {}
    Language(std::string languageName, std::string languageId)
        : name(std::move(languageName)), id(std::move(languageId))
    {
    }

    // From the JSON text of one "Languages" value, members "name" and "id"; none (and the
    // reason in `error`) when the text is not such a record or its name can't name a file.
    [[nodiscard]] static std::optional<Language> FromJson(std::string_view json,
                                                          std::string* error = nullptr);
    [[nodiscard]] nlohmann::json ToJson() const;

    // Compares the fields only; the module never uses this to tell languages apart.
    [[nodiscard]] bool Equals(const Language& other) const noexcept
    {
        return name == other.name && id == other.id;
    }

    std::string name; // display name and file name, "English"
    std::string id;   // "en"
};

using LanguagePtr = std::shared_ptr<const Language>;

// A language name names a resource and a cached file, so it must not reach outside the
// folder: letters (any script), digits, spaces, '-', '_', '(' and ')' only, at most 64 bytes.
[[nodiscard]] bool IsUsableLanguageName(std::string_view name) noexcept;

} // namespace TarnModules::Localization
