#pragma once
// Finds the text of a translation file: a downloaded copy in the cache folder when it belongs
// to the expected localization id and is whole, else the shipped resource
// "Localization/<name>". One per process, owned by the Localization facade.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TarnModules::Localization
{

class FileController
{
public:
    static constexpr const char* CACHE_FOLDER_NAME = "Localization";
    static constexpr const char* SAVED_ID_KEY = "LocalizationModule_SavedId";
    // Written last by SaveFiles: the size and digest of every cached file, so that a copy
    // cut short or changed since is told from a whole one.
    static constexpr const char* MANIFEST_FILE_NAME = ".manifest";

    // The values of the file `fileName`. With a localization id the cache is tried first;
    // without one it is never used. False (and an error logged) when neither has the file.
    [[nodiscard]] bool TryLoad(std::string_view fileName, std::optional<std::string_view> localizationId,
                               std::vector<std::string>& content);
    [[nodiscard]] bool TryLoad(std::string_view fileName, std::vector<std::string>& content)
    {
        return TryLoad(fileName, std::nullopt, content);
    }

    // Replaces the cache with `fileContents` (file name with its extension -> raw text) for
    // `localizationId`. Names that would leave the folder are refused. The id is stored last,
    // so a save cut short is never taken for a complete one. False when anything failed.
    bool SaveFiles(std::string_view localizationId, const std::map<std::string, std::string>& fileContents);
    // Deletes the cache folder with its contents, when it exists.
    void ClearCacheFolder();

    // "Localization" in the persistent data folder.
    [[nodiscard]] static std::filesystem::path CacheFolder();

    bool anyFileLoadedFromCache = false;

private:
    [[nodiscard]] bool TryLoadFromCache(std::string_view fileName, std::string_view localizationId,
                                        std::vector<std::string>& content);
    [[nodiscard]] bool TryLoadFromResources(std::string_view fileName, std::vector<std::string>& content);
};

// FNV-1a, 64 bits: finds damage in a cached file, not tampering.
[[nodiscard]] uint64_t CacheDigest(std::string_view bytes) noexcept;

} // namespace TarnModules::Localization
