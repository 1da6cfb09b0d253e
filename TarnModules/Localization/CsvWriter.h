#pragma once
// Writes values in the form CsvReader reads: each one quoted, its quotes doubled, values
// joined by a separator.

#include <span>
#include <string>
#include <string_view>

namespace TarnModules::Localization
{

class CsvWriter
{
public:
    explicit CsvWriter(std::string separator = ",") : m_separator(std::move(separator)) {}

    void Write(std::string_view value);
    // A null value is a programming fault (argument-null error "value").
    void Write(const char* value);
    void WriteMultiple(std::span<const std::string> values);
    void Clear() noexcept { m_output.clear(); }
    [[nodiscard]] const std::string& ToString() const noexcept { return m_output; }

private:
    std::string m_separator;
    std::string m_output;
};

} // namespace TarnModules::Localization
