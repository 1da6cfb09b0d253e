#pragma once
// The module's settings asset, "Localization/Settings".

#include <string>
#include <vector>

namespace TarnModules::Localization
{

class LocalizationSettings
{
public:
    static constexpr const char* RESOURCE_PATH = "Localization/Settings";

    // The settings asset, or the defaults when it is missing or unreadable (logged).
    [[nodiscard]] static LocalizationSettings Load();

    // Nothing here can be wrong: always true, with `errors` left empty.
    [[nodiscard]] bool IsValid(std::vector<std::string>& errors) const { return true; }

    std::string remoteLocalizationKey; // the id cached downloaded files must carry; empty by default
};

} // namespace TarnModules::Localization
