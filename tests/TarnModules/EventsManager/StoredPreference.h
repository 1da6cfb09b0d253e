#pragma once
// What the preferences file of a data folder holds on disk for one key, read with a
// connection of its own: what a new run of the game would find.

#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>

namespace Testing
{

[[nodiscard]] inline std::optional<std::string> StoredPreferenceOnDisk(const std::filesystem::path& folder,
                                                                       const std::string& key)
{
    sqlite3* db = nullptr;
    std::optional<std::string> result;
    if (sqlite3_open_v2((folder / "prefs.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &statement, nullptr) ==
            SQLITE_OK)
        {
            sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW)
                result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

} // namespace Testing
