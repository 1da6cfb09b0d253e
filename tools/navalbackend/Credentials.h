#pragma once
// Player identities: a random version-4 uuid, a random secret, and the salted digest that is
// all the store keeps of the secret.

#include <string>
#include <string_view>

namespace NavalBackend
{

class Credentials
{
public:
    // "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx" from the system's random generator.
    [[nodiscard]] static std::string NewUuid();
    // 32 random bytes as 64 hex digits.
    [[nodiscard]] static std::string NewSecret();
    // 16 random bytes as hex.
    [[nodiscard]] static std::string NewSalt();
    // Hex SHA-256 of salt and secret.
    [[nodiscard]] static std::string HashSecret(std::string_view salt, std::string_view secret);
    // Compares in constant time, so that the answer's timing tells nothing about the digest.
    [[nodiscard]] static bool Matches(std::string_view salt, std::string_view secret, std::string_view hash);
};

} // namespace NavalBackend
