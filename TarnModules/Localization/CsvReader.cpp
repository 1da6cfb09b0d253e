/*
 * Scans the text once from front to back, with m_position as the only cursor kept between calls.
 * Read skips to the next opening quote and copies up to the closing one; ReadAll repeats it until
 * no value comes. When either quote is missing the position jumps to the end, so later reads
 * return none.
 */
#include "TarnModules/Localization/CsvReader.h"

#include <algorithm>
#include <stdexcept>

namespace TarnModules::Localization
{

CsvReader::CsvReader(const char* text)
{
    if (!text)
        throw std::invalid_argument("text");
    m_text = text;
}

std::optional<std::string> CsvReader::Read()
{
    const size_t open = m_text.find('"', m_position);
    if (open == std::string_view::npos)
    {
        m_position = m_text.size();
        return std::nullopt;
    }
    std::string value;
    size_t cursor = open + 1;
    while (true)
    {
        const size_t quote = m_text.find('"', cursor);
        if (quote == std::string_view::npos)
        {
            m_unterminatedAt = open;
            m_position = m_text.size();
            return std::nullopt;
        }
        value.append(m_text.substr(cursor, quote - cursor));
        // For "a""b", the quote at 2 is followed by another, so one is added and the scan resumes
        // at 4; the quote at 5 closes the value a"b and the position becomes 7.
        if (quote + 1 < m_text.size() && m_text[quote + 1] == '"')
        {
            value.push_back('"');
            cursor = quote + 2;
            continue;
        }
        // The closing quote takes the character after it along (the separator, usually).
        m_position = std::min(quote + 2, m_text.size());
        return value;
    }
}

std::vector<std::string> CsvReader::ReadAll()
{
    std::vector<std::string> values;
    // An empty pair of quotes is still a value, so it does not stop the loop.
    while (std::optional<std::string> value = Read())
        values.push_back(std::move(*value));
    return values;
}

} // namespace TarnModules::Localization
