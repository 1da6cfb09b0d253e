/*
 * Reads, compares and prints dynamically typed values and the property tables built from them.
 * Accessors and comparisons check the type tag before touching a stored member, so a member left
 * at its default is not mistaken for content. A table is a plain vector searched from the front,
 * and its lookup, replacement, removal and comparison all rest on the equality of values. Set
 * keeps keys unique, which the table comparison depends on.
 */
#include "External/Realtime/Value.h"

#include <algorithm>
#include <cstdio>

namespace Realtime
{

// An integer is widened instead of being answered as zero, so 3 reads as 3.0; beyond 2^53 the
// result may be rounded.
double Value::AsDouble() const noexcept
{
    if (m_type == Type::Double)
        return m_double;
    if (m_type == Type::Int)
        return static_cast<double>(m_int);
    return 0.0;
}

const std::string& Value::AsString() const noexcept
{
    // Static, so the returned reference outlives the call when the value holds another kind.
    static const std::string empty;
    return m_type == Type::String ? m_string : empty;
}

const Array& Value::AsArray() const noexcept
{
    static const Array empty;
    return m_type == Type::Array ? m_array : empty;
}

bool Value::operator==(const Value& other) const noexcept
{
    // Nothing is converted between kinds: true, the integer 1 and the double 1.0 all differ, and
    // so make three separate table keys.
    if (m_type != other.m_type)
        return false;
    switch (m_type)
    {
    case Type::Null:
        return true;
    case Type::Bool:
    case Type::Int:
        return m_int == other.m_int;
    case Type::Double:
        return m_double == other.m_double;
    case Type::String:
        return m_string == other.m_string;
    case Type::Array:
        return m_array == other.m_array;
    }
    return false;
}

std::string Value::ToText() const
{
    switch (m_type)
    {
    case Type::Null:
        return "null";
    case Type::Bool:
        return m_int ? "true" : "false";
    case Type::Int:
        return std::to_string(m_int);
    case Type::Double:
    {
        // %g keeps six significant digits, so 1234567.0 prints as 1.23457e+06.
        char text[32];
        std::snprintf(text, sizeof text, "%g", m_double);
        return text;
    }
    case Type::String:
        return "\"" + m_string + "\"";
    case Type::Array:
    {
        std::string text = "[";
        for (size_t i = 0; i < m_array.size(); ++i)
            text += (i ? ", " : "") + m_array[i].ToText();
        return text + "]";
    }
    }
    return {};
}

Table::Table(std::initializer_list<Entry> entries)
{
    for (const Entry& entry : entries)
        Set(entry.first, entry.second);
}

const Value* Table::Find(const Value& key) const noexcept
{
    for (const Entry& entry : m_entries)
        if (entry.first == key)
            return &entry.second;
    return nullptr;
}

void Table::Set(Value key, Value value)
{
    // An equal key keeps its place in the insertion order; only its value changes.
    for (Entry& entry : m_entries)
        if (entry.first == key)
        {
            entry.second = std::move(value);
            return;
        }
    m_entries.emplace_back(std::move(key), std::move(value));
}

bool Table::Erase(const Value& key)
{
    return std::erase_if(m_entries, [&](const Entry& entry) { return entry.first == key; }) > 0;
}

bool Table::operator==(const Table& other) const noexcept
{
    if (m_entries.size() != other.m_entries.size())
        return false;
    // One direction is enough: the sizes match and keys are unique, so once each key here is found
    // there, none can be left over.
    return std::all_of(m_entries.begin(), m_entries.end(),
                       [&](const Entry& entry)
                       {
                           const Value* theirs = other.Find(entry.first);
                           return theirs && *theirs == entry.second;
                       });
}

std::string Table::ToText() const
{
    std::string text = "{";
    for (size_t i = 0; i < m_entries.size(); ++i)
        text += (i ? ", " : "") + m_entries[i].first.ToText() + ": " + m_entries[i].second.ToText();
    return text + "}";
}

} // namespace Realtime
