#pragma once
// Read-only texts shipped in the game's resources: key "0" of prefix "EnemyShips" is the
// resource "EnemyShips/0". Writing is refused with an error log, never a throw.

#include "GameModules/Storage/IPersistentStorage.h"

namespace Game
{

class TextAssetPersistentStorage final : public IPersistentStorage
{
public:
    explicit TextAssetPersistentStorage(std::string pathPrefix) : m_pathPrefix(std::move(pathPrefix)) {}

    // A missing resource reads as the empty text whatever the default.
    [[nodiscard]] std::string Get(std::string_view key, std::string_view defaultValue) override;
    bool Set(std::string_view key, std::string_view data) override;
    bool Erase(std::string_view key) override;
    bool Commit() override { return true; }

private:
    std::string m_pathPrefix; // a resource folder
};

} // namespace Game
