#pragma once
// The byte form of the realtime protocol: little-endian integers, length-prefixed texts and
// tagged values. The reader never trusts a length: every read is bounded by the packet and by
// the limits below, and the first failure poisons the reader, so a decoder checks once at
// the end.

#include "External/Realtime/Value.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Realtime
{

inline constexpr size_t MAX_PACKET_BYTES = 16 * 1024; // larger packets are refused whole
inline constexpr size_t MAX_TEXT_BYTES = 1024;        // one text (names, keys, filters)
inline constexpr size_t MAX_ITEMS = 64;               // elements of one array or table
inline constexpr int MAX_VALUE_DEPTH = 4;             // arrays inside arrays

class Writer
{
public:
    void U8(uint8_t value) { m_bytes.push_back(value); }
    void Bool(bool value) { U8(value ? 1 : 0); }
    void U16(uint16_t value);
    void U32(uint32_t value);
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void U64(uint64_t value);
    void I64(int64_t value) { U64(static_cast<uint64_t>(value)); }
    void F32(float value);
    void F64(double value);
    void Text(const std::string& text);
    void Item(const Value& value);
    void Items(const Array& items);
    void Properties(const Table& table);
    void Texts(const std::vector<std::string>& texts);

    [[nodiscard]] const std::vector<uint8_t>& Bytes() const noexcept { return m_bytes; }
    [[nodiscard]] std::vector<uint8_t> Take() noexcept { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

class Reader
{
public:
    explicit Reader(std::span<const uint8_t> bytes) noexcept : m_bytes(bytes) {}

    [[nodiscard]] uint8_t U8() noexcept;
    [[nodiscard]] bool Bool() noexcept;
    [[nodiscard]] uint16_t U16() noexcept;
    [[nodiscard]] uint32_t U32() noexcept;
    [[nodiscard]] int32_t I32() noexcept { return static_cast<int32_t>(U32()); }
    [[nodiscard]] uint64_t U64() noexcept;
    [[nodiscard]] int64_t I64() noexcept { return static_cast<int64_t>(U64()); }
    [[nodiscard]] float F32() noexcept; // a non-finite number fails the read
    [[nodiscard]] double F64() noexcept;
    [[nodiscard]] std::string Text();
    [[nodiscard]] Value Item(int depth = 0);
    [[nodiscard]] Array Items(int depth = 0);
    [[nodiscard]] Table Properties();
    [[nodiscard]] std::vector<std::string> Texts();

    void Fail() noexcept { m_ok = false; }
    [[nodiscard]] bool Ok() const noexcept { return m_ok; }
    // True when every byte was read and nothing failed: trailing bytes are a fault too.
    [[nodiscard]] bool Finished() const noexcept { return m_ok && m_at == m_bytes.size(); }

private:
    [[nodiscard]] bool Take(size_t count, const uint8_t*& out) noexcept;

    std::span<const uint8_t> m_bytes;
    size_t m_at = 0;
    bool m_ok = true;
};

} // namespace Realtime
