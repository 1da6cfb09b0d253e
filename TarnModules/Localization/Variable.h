#pragma once
// A variable of the translations: written as its name between percent signs inside a
// meaning and replaced by its value. A new variable's value is its bare name, so an unset
// variable shows as that name.

#include "TarnModules/Localization/Notification.h"

#include <string>
#include <string_view>

namespace TarnModules::Localization
{

class Variable
{
public:
    explicit Variable(std::string_view bareName)
        : m_name("%" + std::string(bareName) + "%"), m_value(bareName)
    {
    }
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

    // The name as written in meanings, "%level%".
    [[nodiscard]] const std::string& name() const noexcept { return m_name; }
    [[nodiscard]] const std::string& value() const noexcept { return m_value; }
    // Raises onChange only when the text differs from the current value.
    void SetValue(std::string value)
    {
        if (value == m_value)
            return;
        m_value = std::move(value);
        onChange.Raise();
    }

    Notification onChange;

private:
    std::string m_name;
    std::string m_value;
};

} // namespace TarnModules::Localization
