/*
 * Hands a new value to the translator's variable first, then moves it into the local copy; after
 * the move `value` could no longer be read.
 */
#include "TarnModules/Localization/LocalizationVariable.h"

#include "TarnModules/Localization/Localization.h"

namespace TarnModules::Localization
{

void LocalizationVariable::SetValue(std::string value)
{
    Localization::SetVariable(m_name, value);
    m_value = std::move(value);
}

} // namespace TarnModules::Localization
