#pragma once
// Texts as files in a sub-folder of the persistent data folder: key "2" of prefix "ships" is
// <persistent data>/ships/2.json. Every Set is durable at once (written atomically).

#include "GameModules/Storage/IPersistentStorage.h"

#include <filesystem>
#include <optional>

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

private:
    std::string m_pathPrefix; // the sub-folder's name
};

} // namespace Game
