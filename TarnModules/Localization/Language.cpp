/*
 * Turns the JSON text of one language record into a Language and back, and decides which names are
 * acceptable. FromJson checks the object, then the name, then the id, and the first failure ends
 * it with a reason for the caller. The name has to pass IsUsableLanguageName because
 * FileController later builds a file name from it.
 */
#include "TarnModules/Localization/Language.h"

#include <nlohmann/json.hpp>

namespace TarnModules::Localization
{

bool IsUsableLanguageName(std::string_view name) noexcept
{
    if (name.empty() || name.size() > 64 || name.front() == ' ' || name.back() == ' ')
        return false;
    for (const char c : name)
    {
        const auto byte = static_cast<unsigned char>(c);
        // Dots and slashes are missing from the list, so neither an extension nor a path can be
        // part of a name.
        const bool allowed = (byte >= 0x80) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '_' || c == '(' ||
                             c == ')';
        if (!allowed)
            return false;
    }
    return true;
}

std::optional<Language> Language::FromJson(std::string_view json, std::string* error)
{
    const auto fail = [&](std::string reason) -> std::optional<Language>
    {
        if (error)
            *error = std::move(reason);
        return std::nullopt;
    };
    // Malformed text gives a discarded value here instead of an exception.
    const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return fail("not a JSON object");
    const auto name = parsed.find("name");
    if (name == parsed.end() || !name->is_string())
        return fail("no text member \"name\"");
    const std::string nameText = name->get<std::string>();
    if (!IsUsableLanguageName(nameText))
        return fail("the name \"" + nameText + "\" can't name a translation file");
    // The id is optional: if it is missing or not text it stays empty, and the record is still
    // accepted.
    std::string idText;
    if (const auto id = parsed.find("id"); id != parsed.end() && id->is_string())
        idText = id->get<std::string>();
    return Language(nameText, idText);
}

nlohmann::json Language::ToJson() const
{
    return {{"name", name}, {"id", id}};
}

} // namespace TarnModules::Localization
