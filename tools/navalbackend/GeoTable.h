#pragma once
// The country of a client address, from a configured table of address blocks ("127.0.0.0/8"
// -> "DE"): the local server has no database of the world, and loopback has no country of its
// own. The longest matching block wins. IPv4 and IPv6; IPv4-mapped IPv6 addresses count as
// IPv4.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NavalBackend
{

class GeoTable
{
public:
    // Adds "ADDRESS/BITS" (or a bare address) with a two-letter upper-case code; false, with
    // `error` set, when either is malformed.
    bool Add(std::string_view block, std::string_view countryCode, std::string* error = nullptr);
    // Reads a JSON object of block -> code; false with `error` set on any bad entry.
    bool LoadFile(const std::string& path, std::string* error);

    // The code for `address`, or none when no block holds it (or the address is malformed).
    [[nodiscard]] std::optional<std::string> Lookup(std::string_view address) const;
    [[nodiscard]] size_t Size() const noexcept { return m_entries.size(); }

private:
    struct Entry
    {
        std::array<uint8_t, 16> address{}; // IPv4 as IPv4-mapped IPv6
        int bits = 0;                      // prefix length over the 128 bits
        std::string code;
    };
    std::vector<Entry> m_entries;
};

} // namespace NavalBackend
