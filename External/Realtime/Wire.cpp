/*
 * Turns primitive values, texts, arrays and property tables into little-endian bytes and back. The
 * writer builds everything from single appended bytes, and the reader mirrors it with each read
 * passing through Take, which checks bounds and moves the position. A failed read clears the ok
 * flag and yields a zero or empty result, and from then on Take refuses everything. Decoders can
 * therefore read straight through, but must check the flag before using what they got. Both sides
 * must handle the same fields in the same order.
 */
#include "External/Realtime/Wire.h"

#include <cmath>
#include <cstring>

namespace Realtime
{

void Writer::U16(uint16_t value)
{
    // Low byte first whatever the machine's own byte order: 0x1234 goes out as 34 12.
    U8(static_cast<uint8_t>(value));
    U8(static_cast<uint8_t>(value >> 8));
}

void Writer::U32(uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        U8(static_cast<uint8_t>(value >> shift));
}

void Writer::U64(uint64_t value)
{
    for (int shift = 0; shift < 64; shift += 8)
        U8(static_cast<uint8_t>(value >> shift));
}

void Writer::F32(float value)
{
    // Copies the bit pattern instead of converting the number, so the value survives exactly: 1.0f
    // is 0x3F800000 and goes out as 00 00 80 3F.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    U32(bits);
}

void Writer::F64(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    U64(bits);
}

void Writer::Text(const std::string& text)
{
    U16(static_cast<uint16_t>(text.size()));
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
}

void Writer::Item(const Value& value)
{
    // The enum's numeric value is the tag on the wire, so reordering Value::Type changes the
    // format for both ends.
    U8(static_cast<uint8_t>(value.GetType()));
    switch (value.GetType())
    {
    case Value::Type::Null:
        break;
    case Value::Type::Bool:
        Bool(value.AsBool());
        break;
    case Value::Type::Int:
        I64(value.AsInt());
        break;
    case Value::Type::Double:
        F64(value.AsDouble());
        break;
    case Value::Type::String:
        Text(value.AsString());
        break;
    case Value::Type::Array:
        Items(value.AsArray());
        break;
    }
}

void Writer::Items(const Array& items)
{
    U16(static_cast<uint16_t>(items.size()));
    for (const Value& item : items)
        Item(item);
}

void Writer::Properties(const Table& table)
{
    U16(static_cast<uint16_t>(table.Size()));
    for (const auto& [key, value] : table)
    {
        Item(key);
        Item(value);
    }
}

void Writer::Texts(const std::vector<std::string>& texts)
{
    U16(static_cast<uint16_t>(texts.size()));
    for (const std::string& text : texts)
        Text(text);
}

bool Reader::Take(size_t count, const uint8_t*& out) noexcept
{
    // Compares with the bytes left instead of adding count to the position, which could wrap. The
    // position never passes the end, so the subtraction can't underflow. On failure neither the
    // position nor out changes.
    if (!m_ok || m_bytes.size() - m_at < count)
    {
        m_ok = false;
        return false;
    }
    out = m_bytes.data() + m_at;
    m_at += count;
    return true;
}

uint8_t Reader::U8() noexcept
{
    const uint8_t* at = nullptr;
    return Take(1, at) ? *at : 0;
}

bool Reader::Bool() noexcept
{
    const uint8_t value = U8();
    // Only 0 and 1 are accepted, so each boolean has a single encoding.
    if (value > 1)
        m_ok = false;
    return value == 1;
}

uint16_t Reader::U16() noexcept
{
    const uint8_t* at = nullptr;
    if (!Take(2, at))
        return 0;
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

uint32_t Reader::U32() noexcept
{
    const uint8_t* at = nullptr;
    if (!Take(4, at))
        return 0;
    uint32_t value = 0;
    // Starts from the last byte, the most significant one: 78 56 34 12 becomes 0x12345678.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

uint64_t Reader::U64() noexcept
{
    const uint8_t* at = nullptr;
    if (!Take(8, at))
        return 0;
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

float Reader::F32() noexcept
{
    const uint32_t bits = U32();
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    // After a failed U32 the bits are zero, which is finite, so 0.0f is returned and the flag
    // stays cleared.
    if (!std::isfinite(value))
    {
        m_ok = false;
        return 0.0f;
    }
    return value;
}

double Reader::F64() noexcept
{
    const uint64_t bits = U64();
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value))
    {
        m_ok = false;
        return 0.0;
    }
    return value;
}

std::string Reader::Text()
{
    const uint16_t length = U16();
    const uint8_t* at = nullptr;
    // The limit is tested first, so an overlong text fails even when the packet holds all its
    // bytes. A length of zero is valid and gives an empty text.
    if (length > MAX_TEXT_BYTES || !Take(length, at))
    {
        m_ok = false;
        return {};
    }
    return std::string(reinterpret_cast<const char*>(at), length);
}

Value Reader::Item(int depth)
{
    // Once a read has failed this yields 0, the Null tag, so the call returns a null value without
    // going deeper.
    const uint8_t type = U8();
    switch (static_cast<Value::Type>(type))
    {
    case Value::Type::Null:
        return {};
    case Value::Type::Bool:
        return Value(Bool());
    case Value::Type::Int:
        return Value(I64());
    case Value::Type::Double:
        return Value(F64());
    case Value::Type::String:
        return Value(Text());
    case Value::Type::Array:
        // Bounds the recursion a packet can cause. From depth 0, arrays open at depths 0, 1 and 2;
        // one met at depth 3 gives 3 + 1 >= 4 and breaks out to the failure below, which unknown
        // tags reach too.
        if (depth + 1 >= MAX_VALUE_DEPTH)
            break;
        return Value(Items(depth + 1));
    }
    m_ok = false;
    return {};
}

Array Reader::Items(int depth)
{
    const uint16_t count = U16();
    if (count > MAX_ITEMS)
    {
        m_ok = false;
        return {};
    }
    Array items;
    items.reserve(count);
    // Stops at the first bad element, so the array returned may be partial; the cleared flag tells
    // the caller to discard it.
    for (uint16_t i = 0; i < count && m_ok; ++i)
        items.push_back(Item(depth));
    return items;
}

Table Reader::Properties()
{
    const uint16_t count = U16();
    if (count > MAX_ITEMS)
    {
        m_ok = false;
        return {};
    }
    Table table;
    for (uint16_t i = 0; i < count && m_ok; ++i)
    {
        // Key and value are read in separate statements because the key's bytes come first, and
        // C++ doesn't fix the order in which function arguments are evaluated.
        Value key = Item(MAX_VALUE_DEPTH - 1); // keys are plain values, never arrays
        Value value = Item();
        // A repeated key fails the read here, since Set would quietly replace the earlier value. A
        // key whose own read failed comes back null or is dropped with the rest by the flag.
        if (key.IsNull() || table.Contains(key))
            m_ok = false;
        else
            table.Set(std::move(key), std::move(value));
    }
    return table;
}

std::vector<std::string> Reader::Texts()
{
    const uint16_t count = U16();
    if (count > MAX_ITEMS)
    {
        m_ok = false;
        return {};
    }
    std::vector<std::string> texts;
    for (uint16_t i = 0; i < count && m_ok; ++i)
        texts.push_back(Text());
    return texts;
}

} // namespace Realtime
