#pragma once
// The values that travel through the realtime service: room and player properties, remote
// call arguments, creation data and event contents. A value is null, a boolean, a 64-bit
// integer, a double, a text or an array of values; tables (keys of any value kind) hold
// properties.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace Realtime
{

class Value;
using Array = std::vector<Value>;

class Value
{
public:
    enum class Type : uint8_t
    {
        Null,
        Bool,
        Int,
        Double,
        String,
        Array,
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool value) : m_type(Type::Bool), m_int(value ? 1 : 0) {}
    Value(int value) : m_type(Type::Int), m_int(value) {}
    Value(int64_t value) : m_type(Type::Int), m_int(value) {}
    Value(double value) : m_type(Type::Double), m_double(value) {}
    Value(float value) : m_type(Type::Double), m_double(value) {}
    Value(std::string value) : m_type(Type::String), m_string(std::move(value)) {}
    Value(const char* value) : m_type(Type::String), m_string(value) {}
    Value(Array items) : m_type(Type::Array), m_array(std::move(items)) {}

    [[nodiscard]] Type GetType() const noexcept { return m_type; }
    [[nodiscard]] bool IsNull() const noexcept { return m_type == Type::Null; }
    [[nodiscard]] bool IsString() const noexcept { return m_type == Type::String; }
    [[nodiscard]] bool IsInt() const noexcept { return m_type == Type::Int; }

    // Each accessor answers the kind's zero value when the value holds another kind.
    [[nodiscard]] bool AsBool() const noexcept { return m_type == Type::Bool && m_int != 0; }
    [[nodiscard]] int64_t AsInt() const noexcept { return m_type == Type::Int ? m_int : 0; }
    [[nodiscard]] double AsDouble() const noexcept;
    [[nodiscard]] const std::string& AsString() const noexcept;
    [[nodiscard]] const Array& AsArray() const noexcept;

    [[nodiscard]] bool operator==(const Value& other) const noexcept;

    // A short readable form for logs and the --find-room output.
    [[nodiscard]] std::string ToText() const;

private:
    Type m_type = Type::Null;
    int64_t m_int = 0;
    double m_double = 0.0;
    std::string m_string;
    Array m_array;
};

// A table of properties, keys and values of any kind, in insertion order. A key appears once.
class Table
{
public:
    using Entry = std::pair<Value, Value>;

    Table() = default;
    Table(std::initializer_list<Entry> entries);

    [[nodiscard]] const Value* Find(const Value& key) const noexcept;
    [[nodiscard]] bool Contains(const Value& key) const noexcept { return Find(key) != nullptr; }
    // Adds the entry or replaces the value of an equal key.
    void Set(Value key, Value value);
    bool Erase(const Value& key);
    void Clear() noexcept { m_entries.clear(); }

    [[nodiscard]] size_t Size() const noexcept { return m_entries.size(); }
    [[nodiscard]] bool Empty() const noexcept { return m_entries.empty(); }
    [[nodiscard]] auto begin() const noexcept { return m_entries.begin(); }
    [[nodiscard]] auto end() const noexcept { return m_entries.end(); }
    [[nodiscard]] const std::vector<Entry>& Entries() const noexcept { return m_entries; }

    // Equal when both hold the same keys with equal values, whatever their order.
    [[nodiscard]] bool operator==(const Table& other) const noexcept;

    [[nodiscard]] std::string ToText() const;

private:
    std::vector<Entry> m_entries;
};

} // namespace Realtime
