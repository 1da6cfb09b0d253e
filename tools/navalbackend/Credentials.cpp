/*
 * Draws identities, secrets and salts from OpenSSL's random generator and turns them, like the
 * SHA-256 digests, into lower-case hex text. Matches recomputes a digest through HashSecret, so a
 * change of input order or hex form would make hashes stored earlier stop matching. A failing
 * OpenSSL call throws, so no half-filled value gets out.
 */
#include "tools/navalbackend/Credentials.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace NavalBackend
{
namespace
{

std::string Hex(const unsigned char* bytes, size_t count)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i)
    {
        // The high nibble goes first: 0xAF gives the indexes 10 and 15, hence "af".
        text += DIGITS[bytes[i] >> 4];
        text += DIGITS[bytes[i] & 15];
    }
    return text;
}

template <size_t N> std::array<unsigned char, N> RandomBytes()
{
    std::array<unsigned char, N> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(N)) != 1)
        throw std::runtime_error("the system's random generator failed");
    return bytes;
}

} // namespace

std::string Credentials::NewUuid()
{
    auto bytes = RandomBytes<16>();
    // Bytes 6 and 8 open the third and fourth groups. A random 0xd7 becomes 0x47 here (version 4)
    // and 0x97 below (the variant, whose first digit is 8, 9, a or b).
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    const std::string hex = Hex(bytes.data(), bytes.size());
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
           "-" + hex.substr(20);
}

std::string Credentials::NewSecret()
{
    const auto bytes = RandomBytes<32>();
    return Hex(bytes.data(), bytes.size());
}

std::string Credentials::NewSalt()
{
    const auto bytes = RandomBytes<16>();
    return Hex(bytes.data(), bytes.size());
}

std::string Credentials::HashSecret(std::string_view salt, std::string_view secret)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const bool ok = context && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1 &&
                    EVP_DigestUpdate(context, salt.data(), salt.size()) == 1 &&
                    EVP_DigestUpdate(context, secret.data(), secret.size()) == 1 &&
                    EVP_DigestFinal_ex(context, digest.data(), &length) == 1;
    // Freed before the throw; a null context from a failed allocation is accepted too.
    EVP_MD_CTX_free(context);
    if (!ok)
        throw std::runtime_error("SHA-256 failed");
    return Hex(digest.data(), length);
}

bool Credentials::Matches(std::string_view salt, std::string_view secret, std::string_view hash)
{
    const std::string computed = HashSecret(salt, secret);
    // The sizes are compared first because CRYPTO_memcmp reads hash.size() bytes from both sides.
    return computed.size() == hash.size() && CRYPTO_memcmp(computed.data(), hash.data(), hash.size()) == 0;
}

} // namespace NavalBackend
