/*
 * Turns loosely typed values into text or JSON and keeps them in a dictionary that finds a key by
 * scanning its entries in insertion order. Adding goes through Append, which hands out a slot that
 * may still hold an old value, and the caller then overwrites that value. The live count alone
 * decides what belongs to the dictionary, so lookups, copies and JSON output stop at it and ignore
 * the spare entries behind it.
 */
#include "TarnModules/Analytics/AnalyticsValue.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace TarnModules::Analytics
{

void AppendText(const AnalyticsValue& value, std::string& out)
{
    struct Appender
    {
        std::string& out;
        void operator()(std::monostate) const { out.append(STRING_NULL_VALUE); }
        void operator()(const std::string& text) const { out.append(text); }
        void operator()(int32_t number) const { fmt::format_to(std::back_inserter(out), "{}", number); }
        void operator()(double number) const { fmt::format_to(std::back_inserter(out), "{}", number); }
        void operator()(bool flag) const { out.append(flag ? "True" : "False"); }
    };
    std::visit(Appender{out}, value);
}

void AppendJsonString(std::string& out, std::string_view text)
{
    static constexpr char HEX[] = "0123456789abcdef";
    out.push_back('"');
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
        {
            out.push_back('\\');
            out.push_back(c);
        }
        else if (byte < 0x20)
        {
            out.append("\\u00");
            out.push_back(HEX[byte >> 4]);
            out.push_back(HEX[byte & 15]);
        }
        else
            out.push_back(c);
    }
    out.push_back('"');
}

std::string ToText(const AnalyticsValue& value)
{
    std::string text;
    AppendText(value, text);
    return text;
}

nlohmann::json ToJson(const AnalyticsValue& value)
{
    struct Converter
    {
        nlohmann::json operator()(std::monostate) const { return nullptr; }
        nlohmann::json operator()(const std::string& text) const { return text; }
        nlohmann::json operator()(int32_t number) const { return number; }
        nlohmann::json operator()(double number) const { return number; }
        nlohmann::json operator()(bool flag) const { return flag; }
    };
    return std::visit(Converter{}, value);
}

// Returns the next slot with its key set but its value left over from earlier use, so the caller
// must overwrite it. The reference holds only until the vector grows again.
AnalyticsDictionary::Entry& AnalyticsDictionary::Append(std::string_view key)
{
    if (m_count == m_entries.size())
        m_entries.emplace_back();
    Entry& entry = m_entries[m_count++];
    entry.first.assign(key);
    return entry;
}

void AnalyticsDictionary::Add(std::string_view key, AnalyticsValue value)
{
    // Checked before Append, so a rejected key leaves the dictionary as it was.
    if (Find(key))
        throw std::invalid_argument("analytics key added twice: " + std::string(key));
    Entry& entry = Append(key);
    // Assigning into a kept string reuses its buffer.
    if (auto* text = std::get_if<std::string>(&value);
        text && std::holds_alternative<std::string>(entry.second))
        std::get<std::string>(entry.second).assign(*text);
    else
        entry.second = std::move(value);
}

void AnalyticsDictionary::AddText(std::string_view key, std::string_view text)
{
    if (Find(key))
        throw std::invalid_argument("analytics key added twice: " + std::string(key));
    Entry& entry = Append(key);
    if (auto* stored = std::get_if<std::string>(&entry.second))
        stored->assign(text);
    else
        entry.second = std::string(text);
}

void AnalyticsDictionary::Set(std::string_view key, AnalyticsValue value)
{
    // Replacing a value keeps the entry's position; a new key goes to the end.
    for (size_t i = 0; i < m_count; ++i)
        if (m_entries[i].first == key)
        {
            m_entries[i].second = std::move(value);
            return;
        }
    Add(key, std::move(value));
}

bool AnalyticsDictionary::Remove(std::string_view key)
{
    for (size_t i = 0; i < m_count; ++i)
        if (m_entries[i].first == key)
        {
            // Keep the order of the others; the removed entry's storage moves to the spare end.
            for (size_t j = i; j + 1 < m_count; ++j)
                std::swap(m_entries[j], m_entries[j + 1]);
            --m_count;
            return true;
        }
    return false;
}

// The pointer leads into the entry storage, so a later Add, Set or Remove can invalidate it or
// change what it points to.
const AnalyticsValue* AnalyticsDictionary::Find(std::string_view key) const noexcept
{
    for (size_t i = 0; i < m_count; ++i)
        if (m_entries[i].first == key)
            return &m_entries[i].second;
    return nullptr;
}

void AnalyticsDictionary::CopyFrom(const AnalyticsDictionary& other)
{
    // When both are the same object, Clear would empty the source before the loop reads it.
    if (&other == this)
        return;
    Clear();
    for (const Entry& entry : other)
    {
        Entry& copy = Append(entry.first);
        copy.second = entry.second;
    }
}

// The default nlohmann object sorts its keys, so insertion order does not carry over into the
// result.
nlohmann::json AnalyticsDictionary::ToJson() const
{
    nlohmann::json object = nlohmann::json::object();
    for (const Entry& entry : *this)
        object[entry.first] = Analytics::ToJson(entry.second);
    return object;
}

} // namespace TarnModules::Analytics
