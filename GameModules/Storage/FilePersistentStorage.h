#pragma once
// Texts as files in a sub-folder of the persistent data folder: key "2" of prefix "ships" is
// <persistent data>/ships/2.json. Every Set is durable at once (written atomically).
// A file that exists but can't be read (no permission, a read error) is never written over
// while the program runs; one whose text no record can be read from is kept aside as
// "2.json.unreadable" (".unreadable.2", ... next to earlier copies). Temporary files of writes
// killed mid-way are removed the first time the folder is used.

#include "GameModules/Storage/IPersistentStorage.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace Game
{

class FilePersistentStorage final : public IPersistentStorage
{
public:
    explicit FilePersistentStorage(std::string pathPrefix) : m_pathPrefix(std::move(pathPrefix)) {}

    // The file of a key, or none for a key that would leave the sub-folder (a path separator,
    // "..", an empty key): keys come from data and never name other files.
    [[nodiscard]] std::optional<std::filesystem::path> PathOf(std::string_view key) const;

    [[nodiscard]] std::string Get(std::string_view key, std::string_view defaultValue) override;
    bool Set(std::string_view key, std::string_view data) override;
    bool Erase(std::string_view key) override;
    bool Commit() override { return true; }
    bool KeepAside(std::string_view key) override;

private:
    // Removes stale temporaries once per data folder.
    void OpenFolder();

    std::string m_pathPrefix;                            // the sub-folder's name
    std::set<std::string, std::less<>> m_unreadableKeys; // files that must not be written over
    std::optional<unsigned> m_openedGeneration;          // the data folder generation last opened
};

} // namespace Game
