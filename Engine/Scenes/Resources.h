#pragma once
// Read-only game resources under resources/, by path without extension:
// "ShipsConfig" -> resources/ShipsConfig.json, "Localization/en" -> resources/Localization/en.txt.

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine
{

class Resources
{
public:
    // The folder that holds the resources; found next to the program or in the source tree
    // unless set.
    static void SetRoot(std::filesystem::path root);
    [[nodiscard]] static const std::filesystem::path& Root();

    // The file a path names (first of .json, .txt, .bytes, then the exact name), or none.
    [[nodiscard]] static std::optional<std::filesystem::path> Locate(std::string_view path);
    [[nodiscard]] static std::optional<std::string> LoadText(std::string_view path);
    // Parsed JSON; a missing file or bad text is logged once and answers none.
    [[nodiscard]] static std::optional<nlohmann::json> LoadJson(std::string_view path);
    [[nodiscard]] static bool Exists(std::string_view path) { return Locate(path).has_value(); }
};

} // namespace Engine
