/*
 * Hashes the text with OpenSSL in a single call and returns the digest as Base64 text, throwing
 * when hashing fails.
 */
#include "GameModules/Storage/StorageDigest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace Game
{

std::string StorageDigest::Sha1Base64(std::string_view text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &digestSize, EVP_sha1(), nullptr) != 1)
        throw std::runtime_error("SHA-1 digest failed");
    // Base64 of n bytes takes 4 * ceil(n / 3) characters plus the terminator.
    unsigned char encoded[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    // The 20 digest bytes become 28 characters; the returned length does not count the terminator.
    const int length = EVP_EncodeBlock(encoded, digest, static_cast<int>(digestSize));
    return std::string(reinterpret_cast<const char*>(encoded), static_cast<size_t>(length));
}

} // namespace Game
