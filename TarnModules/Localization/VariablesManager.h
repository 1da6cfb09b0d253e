#pragma once
// The variables of one translator by bare name; a variable is made on first request and
// lives as long as the manager.

#include "TarnModules/Localization/Variable.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace TarnModules::Localization
{

class VariablesManager
{
public:
    // The variable `bareName` (without percent signs), created on first request.
    Variable& GetVariable(std::string_view bareName);

private:
    std::unordered_map<std::string, std::unique_ptr<Variable>> m_variables;
};

} // namespace TarnModules::Localization
