#include "Game/Frame/LanguageOption.h"

#include "TarnModules/Localization/Localization.h"

namespace Game
{

bool ApplyLanguageOption(const std::optional<std::string>& language, std::ostream& err)
{
    using TarnModules::Localization::Localization;
    // Without the option the module starts on the first text shown, as it would anyway.
    if (!language || Localization::SetLanguage(*language, false))
        return true;
    err << "navalbattle: \"" << *language << "\" is not a supported language (supported:";
    for (const auto& supported : Localization::languages())
        err << " " << supported->name;
    err << ")\n";
    return false;
}

} // namespace Game
