#pragma once
// A variable set from a configuration asset: the asset's name is the variable's name.

#include <optional>
#include <string>

namespace TarnModules::Localization
{

class LocalizationVariable
{
public:
    explicit LocalizationVariable(std::string assetName) : m_name(std::move(assetName)) {}

    [[nodiscard]] const std::string& name() const noexcept { return m_name; }
    // The value last set, or the asset's name before any.
    [[nodiscard]] const std::string& value() const noexcept { return m_value ? *m_value : m_name; }
    // Sets the translator's variable of the same name and keeps the value.
    void SetValue(std::string value);

private:
    std::string m_name;
    std::optional<std::string> m_value; // not stored
};

} // namespace TarnModules::Localization
