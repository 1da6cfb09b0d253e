/*
 * Keeps string, int and float values under text keys in memory and writes the changes to an SQLite
 * file when asked. Getters read m_values; setters and deletes change it at once and note the
 * change in m_pending, which Save applies in one transaction. The single PrefsStore follows the
 * data folder: the first access after a folder change saves the old changes, then loads the new
 * folder's file. When the database can't be opened or written, reads and changes go on in memory
 * and a later Save tries again.
 */
#include "Engine/Platform/PlayerPrefs.h"

#include "Engine/Core/Log.h"
#include "Engine/Platform/DataFolder.h"
#include "Engine/Platform/Files.h"

#include <sqlite3.h>

#include <limits>
#include <map>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <variant>

namespace Engine
{
namespace
{

using Value = std::variant<std::string, int, float>;

constexpr const char* kFileName = "prefs.sqlite";
constexpr const char* kCorruptLabel = "corrupt"; // "prefs.sqlite.corrupt", then ".corrupt.2", ...
// The value column has no declared type, so SQLite keeps each value in the kind it was bound with:
// 2.0f is stored as a float and is loaded as one, not as an integer.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

// Transparent hashing so that string_view keys find std::string entries without a copy.
struct KeyHash
{
    using is_transparent = void;
    size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

// Owns one prepared statement and finalizes it on every way out, since sqlite3_close refuses a
// connection that still has statements. Must be tested after construction: a failed prepare leaves
// it null.
class Statement
{
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            m_statement = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    [[nodiscard]] sqlite3_stmt* Get() const noexcept { return m_statement; }
    [[nodiscard]] explicit operator bool() const noexcept { return m_statement != nullptr; }

private:
    sqlite3_stmt* m_statement = nullptr;
};

class PrefsStore
{
public:
    // Closes without saving: changes still pending at exit need a Save before this.
    ~PrefsStore() { Close(); }

    // The store of the current data folder: a changed folder first gets the unsaved changes
    // of the previous one, then its own file is opened.
    static PrefsStore& Current()
    {
        static PrefsStore store;
        // m_opened covers the first use, whatever the generation number is. It is set even when
        // opening fails, so a failed open is not repeated on every access; Save is what tries
        // again.
        if (!store.m_opened || store.m_generation != DataFolder::Generation())
            store.SwitchFolder();
        return store;
    }

    // The pointer leads into m_values and holds until the key is erased or the values are cleared.
    [[nodiscard]] const Value* Find(std::string_view key) const
    {
        auto it = m_values.find(key);
        return it == m_values.end() ? nullptr : &it->second;
    }
    // Updates both maps, copying into m_values first and moving into m_pending last. A pending
    // delete has no value to assign into, so the new value replaces it: Delete followed by Set
    // saves the new value.
    void Set(std::string_view key, Value value)
    {
        // A key set again reuses its entries' storage: records saved every frame allocate nothing.
        if (auto it = m_values.find(key); it != m_values.end())
            AssignInto(it->second, value);
        else
            m_values.emplace(std::string(key), value);
        if (auto it = m_pending.find(key); it != m_pending.end() && it->second)
            AssignInto(*it->second, std::move(value));
        else
            m_pending.insert_or_assign(std::string(key), std::move(value));
    }
    // As Set, without making a string of the text first.
    void SetText(std::string_view key, std::string_view text)
    {
        auto value = m_values.find(key);
        auto pending = m_pending.find(key);
        auto* stored = value != m_values.end() ? std::get_if<std::string>(&value->second) : nullptr;
        auto* changed = pending != m_pending.end() && pending->second
                            ? std::get_if<std::string>(&*pending->second)
                            : nullptr;
        // Both entries must already hold text to be overwritten in place. After a successful Save,
        // for example, m_pending is empty, so the next change of a key goes through Set, which
        // makes the entry.
        if (!stored || !changed)
        {
            Set(key, std::string(text));
            return;
        }
        stored->assign(text);
        changed->assign(text);
    }
    // Text over text reuses the target's buffer; other pairs take the plain assignment, which can
    // also change the kind, as when an int replaces a text.
    static void AssignInto(Value& target, const Value& value)
    {
        if (auto* text = std::get_if<std::string>(&target);
            text && std::holds_alternative<std::string>(value))
            text->assign(std::get<std::string>(value));
        else
            target = value;
    }
    void Delete(std::string_view key)
    {
        if (auto it = m_values.find(key); it != m_values.end())
            m_values.erase(it);
        // Recorded even when the key is not in m_values; the delete then matches no row.
        m_pending.insert_or_assign(std::string(key), std::nullopt);
    }
    void DeleteAll()
    {
        m_values.clear();
        // Earlier changes are dropped because the wipe would undo them. Later ones are written
        // after it: DeleteAll and then setting "a" to 1 leaves that row alone in the table.
        m_pending.clear();
        m_pendingDeleteAll = true;
    }
    bool Save();
    [[nodiscard]] const std::filesystem::path& Path() const noexcept { return m_path; }

private:
    void SwitchFolder();
    void Open();
    void Close();
    bool OpenDatabase(int flags);
    bool LoadValues();
    bool WriteChanges();
    bool Execute(const char* sql);
    void ReportFailure(std::string_view what);
    [[nodiscard]] std::string DatabaseError() const { return m_db ? sqlite3_errmsg(m_db) : "no database"; }

    sqlite3* m_db = nullptr;
    std::filesystem::path m_path;
    unsigned m_generation = 0; // the data folder generation m_path belongs to
    bool m_opened = false;
    bool m_failureReported = false; // one log line per run of failures
    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> m_values; // what Get answers
    std::map<std::string, std::optional<Value>, std::less<>>
        m_pending; // changes since the last Save; none deletes
    bool m_pendingDeleteAll = false;
};

// The save must come before m_path changes, because Save may reopen the database at m_path and has
// to reach the old folder.
void PrefsStore::SwitchFolder()
{
    if (m_opened && (m_pendingDeleteAll || !m_pending.empty()))
        Save();
    Close();
    m_generation = DataFolder::Generation();
    m_path = DataFolder::Root() / kFileName;
    m_values.clear();
    m_pending.clear();
    m_pendingDeleteAll = false;
    m_failureReported = false;
    m_opened = true;
    Open();
}

// Tries a read-write open, then a new file once a damaged one has been moved aside, then a
// read-only open. If all of them fail, m_db ends up null and the store works from memory.
void PrefsStore::Open()
{
    if (OpenDatabase(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) && LoadValues())
        return;
    // Read before Close drops the handle that holds the code. Only these two codes speak of
    // damaged content; a locked or forbidden file must stay where it is.
    const int code = m_db ? sqlite3_errcode(m_db) : SQLITE_CANTOPEN;
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
    {
        // Keep the damaged file for inspection, next to any earlier damaged copy, and start a
        // new one, so that saving works.
        Close();
        const std::optional<std::filesystem::path> aside = Files::MoveAside(m_path, kCorruptLabel);
        if (aside)
            Log::Error("[PlayerPrefs] '" + m_path.string() + "' is damaged; moved aside to '" +
                       aside->string() + "', starting with no stored values");
        if (aside && OpenDatabase(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) && LoadValues())
            return;
    }
    // A read-only folder: the values that exist can still be read.
    if (OpenDatabase(SQLITE_OPEN_READONLY) && LoadValues())
    {
        ReportFailure("opened read-only");
        return;
    }
    // Reported before Close, because the error text comes from the open handle.
    ReportFailure("can't open the database");
    Close();
}

bool PrefsStore::OpenDatabase(int flags)
{
    Close();
    // A failed open can still leave a handle in m_db. It is kept for its error code and message,
    // and the next Close frees it.
    if (sqlite3_open_v2(m_path.c_str(), &m_db, flags, nullptr) != SQLITE_OK)
        return false;
    // Waits up to 2000 milliseconds for another connection's lock before a statement fails as
    // busy.
    sqlite3_busy_timeout(m_db, 2000);
    // A rollback journal with full syncs: a commit is on the disk when it answers, and a
    // process killed mid-commit is rolled back on the next open.
    return Execute("PRAGMA journal_mode=DELETE") && Execute("PRAGMA synchronous=FULL");
}

// Reads the rows into m_values, creating the table first when the file is writable. A read-only
// file without the table counts as loaded with no values; a step that fails midway answers false.
bool PrefsStore::LoadValues()
{
    const bool readOnly = sqlite3_db_readonly(m_db, "main") != 0;
    if (!readOnly && !Execute(kCreateTable))
        return false;
    Statement select(m_db, "SELECT key, value FROM prefs");
    if (!select)
        return readOnly && sqlite3_errcode(m_db) == SQLITE_ERROR; // a read-only file without the table
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(select.Get())) == SQLITE_ROW)
    {
        // The text is fetched before its byte count, since fetching can convert the column and
        // change the count. Using the count keeps zero bytes inside a key.
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select.Get(), 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(select.Get(), 0)));
        switch (sqlite3_column_type(select.Get(), 1))
        {
        case SQLITE_INTEGER:
        {
            const sqlite3_int64 number = sqlite3_column_int64(select.Get(), 1);
            // A number that doesn't fit an int is skipped, not clipped: 3000000000 is above
            // 2147483647, so its key reads as missing while the row stays in the file.
            if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
                m_values.insert_or_assign(std::move(key), static_cast<int>(number));
            break;
        }
        case SQLITE_FLOAT:
            m_values.insert_or_assign(std::move(key),
                                      static_cast<float>(sqlite3_column_double(select.Get(), 1)));
            break;
        case SQLITE_TEXT:
        {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.Get(), 1));
            m_values.insert_or_assign(
                std::move(key),
                std::string(text, static_cast<size_t>(sqlite3_column_bytes(select.Get(), 1))));
            break;
        }
        default:
            break; // no value kind of ours
        }
    }
    return step == SQLITE_DONE;
}

namespace
{
bool g_keepInMemory = false; // set by KeepInMemory, never cleared
} // namespace

// Answers true without writing when nothing is pending or after KeepInMemory, where the changes
// simply stay pending. A failure leaves m_pending and the delete-all flag as they were, so the
// next Save writes the same changes again.
bool PrefsStore::Save()
{
    if (g_keepInMemory || (!m_pendingDeleteAll && m_pending.empty()))
        return true;
    // The folder may have become writable since the last try.
    if ((!m_db || sqlite3_db_readonly(m_db, "main") != 0) &&
        !(OpenDatabase(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) && Execute(kCreateTable)))
    {
        ReportFailure("can't save");
        Close();
        return false;
    }
    if (!WriteChanges())
    {
        // The report comes first because ROLLBACK would replace the error text. Rolling back
        // undoes a half-written batch; when no transaction had begun it merely fails, and its
        // result is ignored.
        ReportFailure("can't save");
        Execute("ROLLBACK");
        return false;
    }
    m_pending.clear();
    m_pendingDeleteAll = false;
    // Success ends the run of failures, so a later one is logged again.
    m_failureReported = false;
    return true;
}

// Writes the whole batch in one transaction, the wipe before the single changes. When it answers
// false a transaction may still be open, and the caller has to roll it back.
bool PrefsStore::WriteChanges()
{
    // IMMEDIATE takes the write lock here, so a database busy elsewhere shows up before any change
    // is made.
    if (!Execute("BEGIN IMMEDIATE"))
        return false;
    if (m_pendingDeleteAll && !Execute("DELETE FROM prefs"))
        return false;
    Statement upsert(m_db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)");
    Statement erase(m_db, "DELETE FROM prefs WHERE key = ?1");
    if (!upsert || !erase)
        return false;
    for (const auto& [key, value] : m_pending)
    {
        sqlite3_stmt* statement = value ? upsert.Get() : erase.Get();
        // A statement stepped for an earlier key must be reset before it is bound again. Old
        // bindings need no clearing, since each pass binds all the parameters its statement has.
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (value)
        {
            if (const auto* text = std::get_if<std::string>(&*value))
                sqlite3_bind_text(statement, 2, text->data(), static_cast<int>(text->size()),
                                  SQLITE_TRANSIENT);
            else if (const auto* number = std::get_if<int>(&*value))
                sqlite3_bind_int(statement, 2, *number);
            else
                sqlite3_bind_double(statement, 2, std::get<float>(*value));
        }
        if (sqlite3_step(statement) != SQLITE_DONE)
            return false;
    }
    return Execute("COMMIT");
}

bool PrefsStore::Execute(const char* sql)
{
    // Answers false without a connection, so callers need no check of their own.
    return m_db && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void PrefsStore::ReportFailure(std::string_view what)
{
    if (m_failureReported)
        return;
    m_failureReported = true;
    Log::Error("[PlayerPrefs] " + std::string(what) + " '" + m_path.string() + "' (" + DatabaseError() +
               "); values are kept in memory only");
}

// A second call does nothing; OpenDatabase counts on this when it drops whatever handle is there.
void PrefsStore::Close()
{
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

// The kind must match exactly and nothing is converted: after SetInt with 3, GetFloat with a
// default of 1.5 answers 1.5, although HasKey is true.
template <class T> T GetValue(std::string_view key, T defaultValue)
{
    const Value* value = PrefsStore::Current().Find(key);
    const T* typed = value ? std::get_if<T>(value) : nullptr;
    return typed ? *typed : defaultValue;
}

} // namespace

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue)
{
    return GetValue<std::string>(key, std::string(defaultValue));
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value)
{
    PrefsStore::Current().SetText(key, value);
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue)
{
    return GetValue<int>(key, defaultValue);
}

void PlayerPrefs::SetInt(std::string_view key, int value)
{
    PrefsStore::Current().Set(key, value);
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue)
{
    return GetValue<float>(key, defaultValue);
}

void PlayerPrefs::SetFloat(std::string_view key, float value)
{
    PrefsStore::Current().Set(key, value);
}

bool PlayerPrefs::HasKey(std::string_view key)
{
    return PrefsStore::Current().Find(key) != nullptr;
}

void PlayerPrefs::DeleteKey(std::string_view key)
{
    PrefsStore::Current().Delete(key);
}

void PlayerPrefs::DeleteAll()
{
    PrefsStore::Current().DeleteAll();
}

void PlayerPrefs::KeepInMemory() noexcept
{
    // Stops the writing of changes only: the first access still opens the database and loads its
    // values.
    g_keepInMemory = true;
}

bool PlayerPrefs::Save()
{
    return PrefsStore::Current().Save();
}

std::filesystem::path PlayerPrefs::DatabasePath()
{
    // Goes through Current, so asking for the path can also open the database or switch to a
    // changed folder.
    return PrefsStore::Current().Path();
}

} // namespace Engine
