/*
 * Seals short texts with a key from a file and opens them again, using OpenSSL. Seal and Open
 * fetch the key through LoadKey when they need it and do not keep it between calls; only Seal may
 * cause the file to be created. In between, nonce, cipher text and tag share one buffer, which
 * Base64 turns into storable text behind the prefix. A failed step comes back as none, distinct
 * from the empty text that stands for an empty secret.
 */
#include "GameModules/Scenes/ProtectedSecret.h"

#include "Engine/Core/Log.h"
#include "Engine/Platform/DataFolder.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace Game
{
namespace
{

constexpr size_t KEY_SIZE = 32;
constexpr size_t NONCE_SIZE = 12;
constexpr size_t TAG_SIZE = 16;
constexpr const char* LOG_TAG = "[Secrets] ";

using Key = std::array<unsigned char, KEY_SIZE>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::optional<Key> ReadKey(const std::filesystem::path& path)
{
    // A symbolic link is refused, and the checks below use the opened descriptor, so type, content
    // and mode all belong to the same file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    struct stat info
    {
    };
    Key key{};
    // A file with fewer than KEY_SIZE bytes counts as no key.
    const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                    ::read(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    // Anyone else able to read the key could open the secrets: take the access back.
    if (ok && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        Engine::Log::Warning(std::string(LOG_TAG) + "Can't restrict the key file '" + path.string() + "'");
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return key;
}

// Creates the key file exclusively, readable and writable by the user alone.
std::optional<Key> CreateKey(const std::filesystem::path& path)
{
    Key key{};
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
        return std::nullopt;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    // EEXIST means a file is already there, perhaps made by another process since LoadKey looked:
    // its key is used, so that both seal under the same one, and the file is not overwritten.
    if (fd < 0)
        return errno == EEXIST ? ReadKey(path) : std::nullopt;
    // Flushed to disk before use, since text sealed under a key that was then lost could not be
    // opened again.
    const bool written =
        ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // A partly written file would block the exclusive creation next time and be too short for
    // ReadKey, so it is removed.
    if (!written)
    {
        ::unlink(path.c_str());
        return std::nullopt;
    }
    return key;
}

std::optional<Key> LoadKey(bool createWhenMissing)
{
    const std::filesystem::path path = ProtectedSecret::KeyFilePath();
    if (std::optional<Key> key = ReadKey(path))
        return key;
    // Open comes here with false: a new random key could not open text sealed under an earlier
    // one.
    if (!createWhenMissing)
        return std::nullopt;
    std::optional<Key> key = CreateKey(path);
    if (!key)
        Engine::Log::Error(std::string(LOG_TAG) + "Can't create the key file '" + path.string() + "'");
    return key;
}

std::string Base64Encode(const std::vector<unsigned char>& bytes)
{
    // Each started group of three bytes gives four characters, plus one for the zero that
    // EVP_EncodeBlock appends: 33 bytes need 45, and the resize leaves 44.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                       static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(length));
    return out;
}

std::optional<std::vector<unsigned char>> Base64Decode(std::string_view text)
{
    if (text.empty() || text.size() % 4 != 0)
        return std::nullopt;
    std::vector<unsigned char> out(3 * text.size() / 4);
    const int length = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    if (length < 0)
        return std::nullopt;
    // DecodeBlock counts the padding as zero bytes.
    size_t size = static_cast<size_t>(length);
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i)
        --size;
    out.resize(size);
    return out;
}

} // namespace

std::filesystem::path ProtectedSecret::KeyFilePath()
{
    return Engine::DataFolder::Root() / KEY_FILE_NAME;
}

std::optional<std::string> ProtectedSecret::Seal(std::string_view secret, std::string_view purpose)
{
    // Returns before LoadKey, so that a profile without a secret does not cause a key file to be
    // made.
    if (secret.empty())
        return std::string();
    const std::optional<Key> key = LoadKey(true);
    if (!key)
        return std::nullopt;
    // GCM cipher text is as long as the clear text, which fixes the layout: a 5-byte secret gives
    // 33 bytes, with the nonce at 0, the cipher text at 12 and the tag at 17.
    std::vector<unsigned char> sealed(NONCE_SIZE + secret.size() + TAG_SIZE);
    unsigned char* nonce = sealed.data();
    unsigned char* cipher = nonce + NONCE_SIZE;
    unsigned char* tag = cipher + secret.size();
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    // The first failure skips the rest. The nonce is fresh for each call because GCM loses its
    // protection when one repeats under the same key. The purpose goes in with a null output, as
    // data that is authenticated but not stored, and the tag can be fetched only after the final
    // step.
    const bool ok =
        context && RAND_bytes(nonce, static_cast<int>(NONCE_SIZE)) == 1 &&
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key->data(), nonce) == 1 &&
        EVP_EncryptUpdate(context.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char*>(purpose.data()),
                          static_cast<int>(purpose.size())) == 1 &&
        EVP_EncryptUpdate(context.get(), cipher, &length,
                          reinterpret_cast<const unsigned char*>(secret.data()),
                          static_cast<int>(secret.size())) == 1 &&
        EVP_EncryptFinal_ex(context.get(), cipher + length, &length) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(TAG_SIZE), tag) == 1;
    if (!ok)
    {
        Engine::Log::Error(std::string(LOG_TAG) + "Sealing a secret failed");
        return std::nullopt;
    }
    return std::string(SEALED_PREFIX) + Base64Encode(sealed);
}

std::optional<std::string> ProtectedSecret::Open(std::string_view sealed, std::string_view purpose)
{
    if (sealed.empty())
        return std::string();
    if (!sealed.starts_with(SEALED_PREFIX))
    {
        Engine::Log::Warning(std::string(LOG_TAG) + "A stored secret is not sealed; it is dropped");
        return std::nullopt;
    }
    const std::optional<std::vector<unsigned char>> bytes = Base64Decode(sealed.substr(SEALED_PREFIX.size()));
    // The size test keeps cipherSize below from wrapping round: nonce and tag alone take 28 bytes.
    if (!bytes || bytes->size() < NONCE_SIZE + TAG_SIZE)
    {
        Engine::Log::Warning(std::string(LOG_TAG) + "A stored secret is damaged; it is dropped");
        return std::nullopt;
    }
    const std::optional<Key> key = LoadKey(false);
    if (!key)
    {
        Engine::Log::Warning(std::string(LOG_TAG) + "The key of a stored secret is gone; it is dropped");
        return std::nullopt;
    }
    const size_t cipherSize = bytes->size() - NONCE_SIZE - TAG_SIZE;
    const unsigned char* nonce = bytes->data();
    const unsigned char* cipher = nonce + NONCE_SIZE;
    std::vector<unsigned char> tag(cipher + cipherSize, cipher + cipherSize + TAG_SIZE);
    std::string secret(cipherSize, '\0');
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    // Decrypted bytes already stand in secret before EVP_DecryptFinal_ex compares the tag, so they
    // may be returned only when the whole chain succeeds.
    const bool ok =
        context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key->data(), nonce) == 1 &&
        EVP_DecryptUpdate(context.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char*>(purpose.data()),
                          static_cast<int>(purpose.size())) == 1 &&
        EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(secret.data()), &length, cipher,
                          static_cast<int>(cipherSize)) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(TAG_SIZE), tag.data()) ==
            1 &&
        EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(secret.data()) + length,
                            &length) == 1;
    if (!ok)
    {
        Engine::Log::Warning(std::string(LOG_TAG) +
                             "A stored secret does not open under this key; it is dropped");
        return std::nullopt;
    }
    return secret;
}

} // namespace Game
