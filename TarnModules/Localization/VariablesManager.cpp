/*
 * Finds a variable by its bare name or creates it; returned references stay valid while the map
 * grows, since each variable is allocated separately.
 */
#include "TarnModules/Localization/VariablesManager.h"

namespace TarnModules::Localization
{

Variable& VariablesManager::GetVariable(std::string_view bareName)
{
    const std::string key(bareName);
    auto found = m_variables.find(key);
    if (found == m_variables.end())
        found = m_variables.emplace(key, std::make_unique<Variable>(bareName)).first;
    return *found->second;
}

} // namespace TarnModules::Localization
