/*
 * Passes each call on to the engine's preferences under the prefixed key. Set and Erase answer
 * true without learning of a failure; only Commit returns a result from the engine, that of Save.
 */
#include "GameModules/Storage/PreferencesPersistentStorage.h"

#include "Engine/Platform/PlayerPrefs.h"

namespace Game
{

std::string PreferencesPersistentStorage::ResolveKey(std::string_view key) const
{
    // Prefix "ships" and key "2" give "ships2", so prefixes must be chosen so that two stores
    // can't form the same key.
    return m_prefix + std::string(key);
}

std::string PreferencesPersistentStorage::Get(std::string_view key, std::string_view defaultValue)
{
    return Engine::PlayerPrefs::GetString(ResolveKey(key), defaultValue);
}

bool PreferencesPersistentStorage::Set(std::string_view key, std::string_view data)
{
    Engine::PlayerPrefs::SetString(ResolveKey(key), data);
    return true;
}

bool PreferencesPersistentStorage::Erase(std::string_view key)
{
    Engine::PlayerPrefs::DeleteKey(ResolveKey(key));
    return true;
}

bool PreferencesPersistentStorage::Commit()
{
    return Engine::PlayerPrefs::Save();
}

} // namespace Game
