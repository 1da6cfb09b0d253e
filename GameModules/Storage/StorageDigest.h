#pragma once
// The tamper digest of stored record text: standard Base64 (with padding, 28 characters) of
// the SHA-1 of the text's UTF-8 bytes.

#include <string>
#include <string_view>

namespace Game
{

class StorageDigest
{
public:
    [[nodiscard]] static std::string Sha1Base64(std::string_view text);
};

} // namespace Game
