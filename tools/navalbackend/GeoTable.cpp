/*
 * Maps client addresses to country codes through a list of address blocks. Every address, in a
 * block or in a lookup, first becomes 16 bytes, with IPv4 in its IPv4-mapped form, so one prefix
 * comparison serves both families. LoadFile passes each JSON entry to Add, which validates it, and
 * Lookup scans the whole list for the longest match.
 */
#include "tools/navalbackend/GeoTable.h"

#include <arpa/inet.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

namespace NavalBackend
{
namespace
{

// Any textual address as 16 bytes; `isV4` tells whether it was written as IPv4.
std::optional<std::array<uint8_t, 16>> ParseAddress(std::string_view text, bool& isV4)
{
    // inet_pton needs a terminated string, which a string_view does not promise.
    const std::string copy(text);
    std::array<uint8_t, 16> bytes{};
    in_addr v4{};
    if (inet_pton(AF_INET, copy.c_str(), &v4) == 1)
    {
        isV4 = true;
        bytes[10] = bytes[11] = 0xff;
        std::memcpy(bytes.data() + 12, &v4, 4);
        return bytes;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, copy.c_str(), &v6) == 1)
    {
        isV4 = false;
        std::memcpy(bytes.data(), &v6, 16);
        return bytes;
    }
    return std::nullopt;
}

bool PrefixMatches(const std::array<uint8_t, 16>& a, const std::array<uint8_t, 16>& b, int bits)
{
    const int whole = bits / 8;
    if (std::memcmp(a.data(), b.data(), static_cast<size_t>(whole)) != 0)
        return false;
    if (const int rest = bits % 8; rest != 0)
    {
        // An IPv4 /12 is stored as 108 bits: 13 whole bytes and 4 more, so the mask is 0xf0.
        // Second octets 16 and 31 then agree (both 0x10), while 32 gives 0x20. With 128 bits there
        // is no rest, so index 16 is never read.
        const auto mask = static_cast<uint8_t>(0xff << (8 - rest));
        return (a[whole] & mask) == (b[whole] & mask);
    }
    return true;
}

bool IsCountryCode(std::string_view code)
{
    return code.size() == 2 && code[0] >= 'A' && code[0] <= 'Z' && code[1] >= 'A' && code[1] <= 'Z';
}

bool Fail(std::string* error, std::string message)
{
    if (error)
        *error = std::move(message);
    return false;
}

} // namespace

bool GeoTable::Add(std::string_view block, std::string_view countryCode, std::string* error)
{
    if (!IsCountryCode(countryCode))
        return Fail(error,
                    "\"" + std::string(countryCode) + "\" is not a two-letter upper-case country code");
    const size_t slash = block.find('/');
    bool isV4 = false;
    const auto address = ParseAddress(block.substr(0, slash), isV4);
    if (!address)
        return Fail(error, "\"" + std::string(block) + "\" is not an address block");
    // A bare address keeps this full length and matches only itself.
    int bits = isV4 ? 32 : 128;
    if (slash != std::string_view::npos)
    {
        const std::string_view digits = block.substr(slash + 1);
        const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), bits);
        // The number must use up all the digits: "8x" and an empty length are refused.
        if (status != std::errc() || end != digits.data() + digits.size() || bits < 0 ||
            bits > (isV4 ? 32 : 128))
            return Fail(error, "\"" + std::string(block) + "\" has a bad prefix length");
    }
    // The mapped form puts 96 fixed bits before an IPv4 address, so /8 is kept as 104. Host bits
    // set in the block are kept but do not matter, as comparisons stop at the prefix.
    m_entries.push_back({*address, isV4 ? bits + 96 : bits, std::string(countryCode)});
    return true;
}

bool GeoTable::LoadFile(const std::string& path, std::string* error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return Fail(error, "cannot read the geo table \"" + path + "\"");
    std::stringstream text;
    text << file.rdbuf();
    // With exceptions switched off, broken JSON gives a discarded value, which fails the object
    // test below.
    const nlohmann::json table = nlohmann::json::parse(text.str(), nullptr, false);
    if (!table.is_object())
        return Fail(error, "the geo table \"" + path + "\" is not a JSON object");
    for (const auto& [block, code] : table.items())
    {
        if (!code.is_string())
            return Fail(error, "the code of \"" + block + "\" is not a text");
        // Entries added before a bad one stay in the table.
        if (!Add(block, code.get<std::string>(), error))
            return false;
    }
    return true;
}

std::optional<std::string> GeoTable::Lookup(std::string_view address) const
{
    bool isV4 = false;
    const auto bytes = ParseAddress(address, isV4);
    if (!bytes)
        return std::nullopt;
    const Entry* best = nullptr;
    // The strict comparison lets the block added first win among equal prefix lengths.
    for (const Entry& entry : m_entries)
        if ((!best || entry.bits > best->bits) && PrefixMatches(entry.address, *bytes, entry.bits))
            best = &entry;
    return best ? std::optional<std::string>(best->code) : std::nullopt;
}

} // namespace NavalBackend
