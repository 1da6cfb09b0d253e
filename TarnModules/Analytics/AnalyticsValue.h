#pragma once
// Loosely typed values of event data and user data, and the insertion-ordered dictionary
// that holds them. Dictionaries are reused frame after frame: Clear keeps their storage.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace TarnModules::Analytics
{

// Null, text, 32-bit integer, 64-bit float or bool.
using AnalyticsValue = std::variant<std::monostate, std::string, int32_t, double, bool>;

inline constexpr std::string_view STRING_NULL_VALUE = "__ANALYTICS_MODULE_NULL_VALUE";

// The value's default text form: integers in decimal, floats in their shortest exact form,
// booleans "True" / "False", null as STRING_NULL_VALUE.
[[nodiscard]] std::string ToText(const AnalyticsValue& value);
// Appends `text` as a JSON string literal (quotes and escapes).
void AppendJsonString(std::string& out, std::string_view text);
// Appends the text form to `out` without a temporary (the frame path).
void AppendText(const AnalyticsValue& value, std::string& out);
[[nodiscard]] nlohmann::json ToJson(const AnalyticsValue& value);

class AnalyticsDictionary
{
public:
    using Entry = std::pair<std::string, AnalyticsValue>;

    // Adds a key; a key added twice is a programming error (each tracker owns its keys).
    void Add(std::string_view key, AnalyticsValue value);
    // Adds a text without making a string of it first (reuses the entry's storage).
    void AddText(std::string_view key, std::string_view text);
    // Adds or replaces.
    void Set(std::string_view key, AnalyticsValue value);
    bool Remove(std::string_view key);
    [[nodiscard]] const AnalyticsValue* Find(std::string_view key) const noexcept;
    [[nodiscard]] bool Contains(std::string_view key) const noexcept { return Find(key) != nullptr; }
    // Empties the dictionary; its strings keep their capacity for the next fill.
    void Clear() noexcept { m_count = 0; }
    void CopyFrom(const AnalyticsDictionary& other);

    [[nodiscard]] size_t Size() const noexcept { return m_count; }
    [[nodiscard]] bool Empty() const noexcept { return m_count == 0; }
    [[nodiscard]] const Entry* begin() const noexcept { return m_entries.data(); }
    [[nodiscard]] const Entry* end() const noexcept { return m_entries.data() + m_count; }
    [[nodiscard]] const Entry& operator[](size_t index) const { return m_entries[index]; }

    [[nodiscard]] nlohmann::json ToJson() const;

private:
    Entry& Append(std::string_view key);

    std::vector<Entry> m_entries; // the first m_count are live; the rest are kept for reuse
    size_t m_count = 0;
};

} // namespace TarnModules::Analytics
