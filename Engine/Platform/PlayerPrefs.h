#pragma once
// Stored preferences: strings, integers and floats by key, in one SQLite file
// ("prefs.sqlite") in the data folder. Changes live in memory until Save, which commits them
// all in one transaction: a process killed at any moment leaves the old values or the new
// ones. When the folder can't be written the values are kept in memory, the failure is logged
// once with the "[PlayerPrefs]" tag and Save answers false. Main thread only.

#include <filesystem>
#include <string>
#include <string_view>

namespace Engine
{

class PlayerPrefs
{
public:
    // A key holds one kind of value; asking for another kind answers the default.
    [[nodiscard]] static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetString(std::string_view key, std::string_view value);
    [[nodiscard]] static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    [[nodiscard]] static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetFloat(std::string_view key, float value);

    [[nodiscard]] static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes every change since the last successful Save in one transaction. False when the
    // changes could not be written; they stay in memory and the next Save tries again.
    static bool Save();
    // From now on this process writes nothing: Save keeps the changes in memory and answers
    // true. For a process forked to play one match, which must not write through the
    // database connection it inherited from its parent.
    static void KeepInMemory() noexcept;

    // The database file of the current data folder.
    [[nodiscard]] static std::filesystem::path DatabasePath();
};

} // namespace Engine
