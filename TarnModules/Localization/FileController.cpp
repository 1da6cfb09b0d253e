/*
 * Finds the values of a translation file and keeps the downloaded copies on disk. A load tries the
 * cache first when it is given a localization id, and falls back to the shipped resource if the
 * copy is missing or fails a check. Both ways read through the same size limit and the same text
 * parser, but a cached copy has to match the manifest and be whole, while a shipped file is
 * accepted with whatever values could be read. SaveFiles and TryLoadFromCache meet in two places:
 * the manifest in the cache folder and the saved id in the player preferences.
 */
#include "TarnModules/Localization/FileController.h"

#include "Engine/Platform/DataFolder.h"
#include "Engine/Platform/Files.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Scenes/Resources.h"
#include "TarnModules/Localization/LocalizationLog.h"
#include "TarnModules/Localization/TranslationText.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <system_error>

namespace TarnModules::Localization
{
namespace
{

// A cached file's name must stay inside the cache folder.
bool IsPlainFileName(std::string_view name) noexcept
{
    // The leading dot is refused so that no caller can pass ".manifest" to SaveFiles and have it
    // mixed up with the manifest itself. For a cached file the limit of 128 bytes includes the
    // added ".txt", which leaves 124 for the name.
    if (name.empty() || name.size() > 128 || name.front() == '.')
        return false;
    for (const char c : name)
    {
        // Slash, backslash and colon are not in this list, so a name can't carry a folder or drive
        // part. Bytes from 0x80 up belong to non-ASCII characters in UTF-8 and pass without being
        // decoded.
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == ' ' || c == '-' || c == '_' || c == '.' || c == '(' || c == ')' ||
                             static_cast<unsigned char>(c) >= 0x80;
        if (!allowed)
            return false;
    }
    // Single dots are allowed for extensions: "English.txt" passes, "English..txt" does not.
    return name.find("..") == std::string_view::npos;
}

// Reads a file whose size is checked first, so a huge one is never loaded.
std::optional<std::string> ReadBounded(const std::filesystem::path& path, std::string& whyNot)
{
    // With an error code, a missing or unreadable file gives a reason in `whyNot` instead of an
    // exception.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error)
    {
        whyNot = "it can't be read";
        return std::nullopt;
    }
    if (size > MAX_TRANSLATION_FILE_BYTES)
    {
        whyNot = fmt::format("it holds {} bytes, more than the {} a translation file may hold", size,
                             MAX_TRANSLATION_FILE_BYTES);
        return std::nullopt;
    }
    std::optional<std::string> text = Engine::Files::ReadText(path);
    if (!text)
        whyNot = "it can't be read";
    return text;
}

// Problems are logged as errors when the text was truncated and as warnings otherwise; a rejection
// is an error of its own after them.
void LogProblems(const TranslationText& read)
{
    for (const std::string& problem : read.problems)
    {
        if (read.truncated)
            LocalizationLog::Error(problem);
        else
            LocalizationLog::Warning(problem);
    }
    if (!read.rejection.empty())
        LocalizationLog::Error(read.rejection + "; none of its values are used");
}

// The manifest entry of `fileName` matches `text`.
bool MatchesManifest(const std::string& fileName, std::string_view text)
{
    const std::optional<std::string> manifestText =
        Engine::Files::ReadText(FileController::CacheFolder() / FileController::MANIFEST_FILE_NAME);
    if (!manifestText)
        return false;
    // Exceptions are turned off for the parse, so a damaged manifest gives a discarded value,
    // which is not an object and counts as no match.
    const nlohmann::json manifest = nlohmann::json::parse(*manifestText, nullptr, false);
    if (!manifest.is_object())
        return false;
    const auto files = manifest.find("files");
    if (files == manifest.end() || !files->is_object())
        return false;
    const auto entry = files->find(fileName);
    if (entry == files->end() || !entry->is_object())
        return false;
    // The sizes are compared first, so a copy cut short is found without hashing it. A missing
    // member reads as 0 bytes or an empty digest, and an empty digest can't equal the 16 hex
    // digits written by SaveFiles.
    return entry->value("bytes", uint64_t{0}) == text.size() &&
           entry->value("digest", std::string{}) == fmt::format("{:016x}", CacheDigest(text));
}

} // namespace

// Each byte is mixed in by exclusive or and then a multiplication that wraps at 64 bits, so the
// order of the bytes matters. Empty input returns the start value. Changing a constant here makes
// existing manifests fail to match, and their files are then passed over.
uint64_t CacheDigest(std::string_view bytes) noexcept
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : bytes)
    {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::filesystem::path FileController::CacheFolder()
{
    return Engine::DataFolder::PersistentDataPath() / CACHE_FOLDER_NAME;
}

bool FileController::TryLoad(std::string_view fileName, std::optional<std::string_view> localizationId,
                             std::vector<std::string>& content)
{
    // Cleared first, so a failed load leaves the caller with an empty list and not the values of
    // an earlier file.
    content.clear();
    if (localizationId && TryLoadFromCache(fileName, *localizationId, content))
        return true;
    if (TryLoadFromResources(fileName, content))
        return true;
    LocalizationLog::Error(
        fmt::format("Couldn't load file [{}] wiht localization id [{}]. it was not cached in "
                    "file system and also not found in resources",
                    fileName, localizationId.value_or("")));
    return false;
}

bool FileController::TryLoadFromCache(std::string_view fileName, std::string_view localizationId,
                                      std::vector<std::string>& content)
{
    // The whole cache belongs to one id: if another id is asked for, no file in it is considered,
    // whatever the manifest says.
    if (!Engine::PlayerPrefs::HasKey(SAVED_ID_KEY) ||
        Engine::PlayerPrefs::GetString(SAVED_ID_KEY) != localizationId)
        return false;
    const std::string cachedName = std::string(fileName) + ".txt";
    const std::filesystem::path path = CacheFolder() / cachedName;
    if (!IsPlainFileName(cachedName) || !Engine::Files::Exists(path))
        return false;
    std::string whyNot;
    std::optional<std::string> text = ReadBounded(path, whyNot);
    // `whyNot` carries the result of each check onward. If it is still empty after this step,
    // `text` surely holds a value, which the parse below relies on.
    if (text && !MatchesManifest(cachedName, *text))
        whyNot = "it is not the copy that was saved (cut short or changed since)";
    TranslationText read;
    if (whyNot.empty())
    {
        read = ReadTranslationText(cachedName, *text);
        if (!read.IsWhole())
            whyNot = read.rejection.empty() ? "it ends inside a quoted value" : read.rejection;
        else if (read.values.empty())
            whyNot = "it holds no values";
    }
    if (!whyNot.empty())
    {
        LocalizationLog::Warning(
            fmt::format("The cached '{}' is not used because {}; using the shipped one", fileName, whyNot));
        return false;
    }
    // Problems are logged only for a copy that is accepted; a refused one gets the single warning
    // above.
    LogProblems(read);
    content = std::move(read.values);
    LocalizationLog::Info(fmt::format("Returning '{}' from saved cache.", fileName));
    anyFileLoadedFromCache = true;
    return true;
}

bool FileController::TryLoadFromResources(std::string_view fileName, std::vector<std::string>& content)
{
    if (!IsPlainFileName(fileName))
        return false;
    const std::string resourcePath = std::string(CACHE_FOLDER_NAME) + "/" + std::string(fileName);
    const std::optional<std::filesystem::path> path = Engine::Resources::Locate(resourcePath);
    if (!path)
        return false;
    std::string whyNot;
    const std::optional<std::string> text = ReadBounded(*path, whyNot);
    if (!text)
    {
        // Found but unusable: it loads with no values, so its identifiers show as themselves.
        LocalizationLog::Error(fmt::format("The shipped '{}' is not used because {}", fileName, whyNot));
        return true;
    }
    TranslationText read = ReadTranslationText(fileName, *text);
    LogProblems(read);
    content = std::move(read.values);
    LocalizationLog::Info(fmt::format("Returning '{}' from built in resources.", fileName));
    return true;
}

bool FileController::SaveFiles(std::string_view localizationId,
                               const std::map<std::string, std::string>& fileContents)
{
    // Names are all checked before anything is deleted, so a refused call leaves the existing
    // cache as it was.
    for (const auto& [name, text] : fileContents)
        if (!IsPlainFileName(name))
        {
            LocalizationLog::Error(
                fmt::format("Refusing to cache the file name \"{}\": it would leave the folder", name));
            return false;
        }
    ClearCacheFolder();
    // The id goes before the new files are written. If a write fails below, no id is left and
    // TryLoadFromCache stops at its first test.
    Engine::PlayerPrefs::DeleteKey(SAVED_ID_KEY);
    std::error_code error;
    std::filesystem::create_directories(CacheFolder(), error);
    nlohmann::json files = nlohmann::json::object();
    bool written = !error;
    for (const auto& [name, text] : fileContents)
    {
        // Once one write has failed, `written` stays false and the remaining writes are skipped,
        // including the manifest's.
        written = written && Engine::Files::WriteTextAtomic(CacheFolder() / name, text);
        files[name] = {{"bytes", text.size()}, {"digest", fmt::format("{:016x}", CacheDigest(text))}};
    }
    const nlohmann::json manifest = {{"id", localizationId}, {"files", files}};
    written = written && Engine::Files::WriteTextAtomic(CacheFolder() / MANIFEST_FILE_NAME, manifest.dump(1));
    if (!written)
    {
        LocalizationLog::Error("Couldn't write the localization cache; the shipped files stay in use");
        ClearCacheFolder();
        return false;
    }
    Engine::PlayerPrefs::SetString(SAVED_ID_KEY, localizationId);
    Engine::PlayerPrefs::Save();
    return true;
}

void FileController::ClearCacheFolder()
{
    std::error_code error;
    if (!std::filesystem::exists(CacheFolder(), error))
        return;
    std::filesystem::remove_all(CacheFolder(), error);
    if (error)
        LocalizationLog::Error(fmt::format("Couldn't delete the cache folder: {}", error.message()));
}

} // namespace TarnModules::Localization
