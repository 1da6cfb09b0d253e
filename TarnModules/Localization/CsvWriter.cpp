/*
 * Appends values to one output string in the quoted form that CsvReader takes apart, with the
 * separator between them.
 */
#include "TarnModules/Localization/CsvWriter.h"

#include <stdexcept>

namespace TarnModules::Localization
{

void CsvWriter::Write(std::string_view value)
{
    // Even an empty value leaves two quotes behind, so empty output can only mean that this is the
    // first value.
    if (!m_output.empty())
        m_output += m_separator;
    m_output.push_back('"');
    for (const char c : value)
    {
        // Doubling keeps an inner quote from ending the value: a"b becomes "a""b".
        if (c == '"')
            m_output.push_back('"');
        m_output.push_back(c);
    }
    m_output.push_back('"');
}

void CsvWriter::Write(const char* value)
{
    if (!value)
        throw std::invalid_argument("value");
    Write(std::string_view(value));
}

void CsvWriter::WriteMultiple(std::span<const std::string> values)
{
    for (const std::string& value : values)
        Write(std::string_view(value));
}

} // namespace TarnModules::Localization
