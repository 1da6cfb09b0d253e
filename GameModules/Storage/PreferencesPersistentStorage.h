#pragma once
// Texts in the stored preferences, under the prefix followed by the key.

#include "GameModules/Storage/IPersistentStorage.h"

namespace Game
{

class PreferencesPersistentStorage final : public IPersistentStorage
{
public:
    explicit PreferencesPersistentStorage(std::string prefix) : m_prefix(std::move(prefix)) {}

    [[nodiscard]] std::string ResolveKey(std::string_view key) const;
    [[nodiscard]] std::string Get(std::string_view key, std::string_view defaultValue) override;
    bool Set(std::string_view key, std::string_view data) override;
    bool Erase(std::string_view key) override;
    bool Commit() override;

private:
    std::string m_prefix; // prepended without a separator; empty uses keys as given
};

} // namespace Game
