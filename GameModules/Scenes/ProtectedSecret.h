#pragma once
// Credentials at rest: a secret is sealed with AES-256-GCM under a random key kept in a file
// of the data folder that only the user may read ("secrets.key", mode 0600), and opened again
// from that sealed text. The clear secret is never written anywhere by this code.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Game
{

class ProtectedSecret
{
public:
    static constexpr const char* KEY_FILE_NAME = "secrets.key";
    // Prefix of sealed text: the format version, so that a later format can be told apart.
    static constexpr std::string_view SEALED_PREFIX = "gcm1:";

    // "gcm1:" + Base64(nonce | cipher text | tag); empty for an empty secret. None (logged)
    // when no key could be made or kept: the caller must then store nothing, never the clear
    // text. `purpose` is bound to the text: a secret sealed for one field opens for no other.
    [[nodiscard]] static std::optional<std::string> Seal(std::string_view secret, std::string_view purpose);
    // The secret, or none (logged) when the text is not sealed text, was changed, was sealed
    // for another purpose or under another key. Empty text opens as the empty secret.
    [[nodiscard]] static std::optional<std::string> Open(std::string_view sealed, std::string_view purpose);

    // The key file of the data folder in use.
    [[nodiscard]] static std::filesystem::path KeyFilePath();
};

} // namespace Game
