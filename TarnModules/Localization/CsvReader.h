#pragma once
// Reads a text made of double-quoted values. Inside a value two double quotes stand for one
// and every other character (line breaks too) is literal; everything between values is
// ignored, so only the order of the values carries meaning. The character right after a
// closing quote is consumed with it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TarnModules::Localization
{

class CsvReader
{
public:
    // The reader keeps a view: `text` must outlive it.
    explicit CsvReader(std::string_view text) noexcept : m_text(text) {}
    // A null text is a programming fault (argument-null error "text").
    explicit CsvReader(const char* text);

    // The next value, or none once the text holds no further complete value.
    [[nodiscard]] std::optional<std::string> Read();
    // Every remaining value, in order.
    [[nodiscard]] std::vector<std::string> ReadAll();

    [[nodiscard]] bool hasReachedEnd() const noexcept { return m_position >= m_text.size(); }
    // True when the text ended inside a value: that value is dropped, not returned half.
    [[nodiscard]] bool endedInsideValue() const noexcept { return m_unterminatedAt.has_value(); }
    // The offset of the opening quote of that unfinished value.
    [[nodiscard]] std::optional<size_t> unterminatedValueOffset() const noexcept { return m_unterminatedAt; }

private:
    std::string_view m_text;
    size_t m_position = 0;
    std::optional<size_t> m_unterminatedAt;
};

} // namespace TarnModules::Localization
