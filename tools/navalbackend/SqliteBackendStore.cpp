/*
 * Keeps players and boards in one SQLite file through a single connection shared by all threads.
 * Each public operation holds m_mutex from start to end, so its statements never mix with those of
 * another thread. Values go in and out through Statement, which finalizes itself. ApplyReport adds
 * a Transaction, which also shuts out other processes writing to the same file. Failures surface
 * as std::runtime_error with SQLite's own message.
 */
#include "tools/navalbackend/SqliteBackendStore.h"

#include "tools/navalbackend/Standing.h"

#include <sqlite3.h>

#include <stdexcept>

namespace NavalBackend
{
namespace
{

// INTEGER PRIMARY KEY makes id the rowid, which SQLite numbers upwards as players are added; the
// ranking uses it for ties. The two rank indexes mirror the sort order in Ranking.
constexpr const char* SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS players (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  secret_salt TEXT NOT NULL,
  secret_hash TEXT NOT NULL,
  won INTEGER NOT NULL DEFAULT 0,
  lost INTEGER NOT NULL DEFAULT 0,
  win_streak INTEGER NOT NULL DEFAULT 0,
  loss_streak INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS weekly (
  player_id INTEGER NOT NULL REFERENCES players(id),
  week_id INTEGER NOT NULL,
  won INTEGER NOT NULL DEFAULT 0,
  lost INTEGER NOT NULL DEFAULT 0,
  win_streak INTEGER NOT NULL DEFAULT 0,
  loss_streak INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (player_id, week_id));
CREATE INDEX IF NOT EXISTS players_rank ON players (won DESC, lost ASC, id ASC);
CREATE INDEX IF NOT EXISTS weekly_rank ON weekly (week_id, won DESC, lost ASC, player_id ASC);
)sql";

// One prepared statement; every value is bound, never spliced into the text.
class Statement
{
public:
    Statement(sqlite3* db, const std::string& sql) : m_db(db)
    {
        // On a failed prepare SQLite leaves the statement null, so throwing here, where no
        // destructor runs, loses nothing.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &m_statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, const std::string& text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's string may go away
        // before Step.
        sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int index, int64_t value)
    {
        sqlite3_bind_int64(m_statement, index, value);
        return *this;
    }
    // True while a row is there.
    bool Step()
    {
        const int status = sqlite3_step(m_statement);
        if (status == SQLITE_ROW)
            return true;
        if (status == SQLITE_DONE)
            return false;
        // The message is read right away, since the next call on the connection can replace it.
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(m_db));
    }
    // Gives the raw result code, for a caller that expects a constraint to fail and does not want
    // an exception.
    [[nodiscard]] int Status() { return sqlite3_step(m_statement); }
    [[nodiscard]] int64_t Int(int column) const { return sqlite3_column_int64(m_statement, column); }
    [[nodiscard]] std::string Text(int column) const
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        // The byte count is asked for after the text, because fetching the text may convert the
        // value and change its length. A NULL column becomes an empty string.
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(m_statement, column))) : "";
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// Commits when Commit is called, rolls back otherwise (an exception on the way).
class Transaction
{
public:
    // IMMEDIATE takes the write lock at the start. A plain BEGIN would take it only at the first
    // write, when another process may have changed the totals already read.
    explicit Transaction(sqlite3* db) : m_db(db) { Run("BEGIN IMMEDIATE"); }
    ~Transaction()
    {
        if (!m_done)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit()
    {
        Run("COMMIT");
        // Set only after COMMIT succeeded; if it throws, the destructor still rolls back.
        m_done = true;
    }

private:
    void Run(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(m_db));
    }
    sqlite3* m_db;
    bool m_done = false;
};

BoardRow ReadRow(const Statement& row)
{
    // The columns must come as uuid, name, won, lost, win_streak, loss_streak; Ranking selects the
    // player id as a seventh, which is read separately.
    return {row.Text(0), row.Text(1), row.Int(2), row.Int(3), row.Int(4), row.Int(5)};
}

} // namespace

SqliteBackendStore::SqliteBackendStore(const std::string& path)
{
    if (sqlite3_open_v2(path.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK)
    {
        // SQLite mostly hands out a handle even when opening fails. It holds the message and must
        // still be closed, so the text is copied first; only without memory is it null.
        const std::string reason = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw std::runtime_error("cannot open the database \"" + path + "\": " + reason);
    }
    // Statements wait up to 5000 ms for a lock held by another process before they fail.
    sqlite3_busy_timeout(m_db, 5000);
    Execute("PRAGMA journal_mode=WAL");
    // In WAL mode a commit survives the process dying at once; a power cut may take the last
    // moments of reports, which the next report's totals bring back.
    Execute("PRAGMA synchronous=NORMAL");
    // SQLite leaves foreign keys unchecked unless each connection asks for them; without this the
    // REFERENCES clause in `weekly` has no effect.
    Execute("PRAGMA foreign_keys=ON");
    Execute(SCHEMA);
}

SqliteBackendStore::~SqliteBackendStore()
{
    // Closing works only once no statement is left open, which holds because each Statement is
    // local to one method.
    sqlite3_close(m_db);
}

void SqliteBackendStore::Execute(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK)
    {
        // The message was allocated by SQLite, so it is copied and then freed before the throw.
        const std::string reason = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("sqlite: " + reason);
    }
}

bool SqliteBackendStore::InsertPlayer(const PlayerRecord& player)
{
    std::lock_guard lock(m_mutex);
    Statement insert(m_db,
                     "INSERT INTO players (uuid, name, secret_salt, secret_hash) VALUES (?1, ?2, ?3, ?4)");
    insert.Bind(1, player.uuid).Bind(2, player.name).Bind(3, player.secretSalt).Bind(4, player.secretHash);
    const int status = insert.Status();
    // The uuid is the one constraint these values can break: the bound texts are never NULL, and
    // SQLite picks the id itself.
    if (status == SQLITE_CONSTRAINT)
        return false;
    if (status != SQLITE_DONE)
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(m_db));
    return true;
}

std::optional<PlayerRecord> SqliteBackendStore::FindPlayer(const std::string& uuid)
{
    std::lock_guard lock(m_mutex);
    Statement find(m_db, "SELECT id, uuid, name, secret_salt, secret_hash FROM players WHERE uuid = ?1");
    find.Bind(1, uuid);
    if (!find.Step())
        return std::nullopt;
    return PlayerRecord{find.Int(0), find.Text(1), find.Text(2), find.Text(3), find.Text(4)};
}

void SqliteBackendStore::SetName(const std::string& uuid, const std::string& name)
{
    std::lock_guard lock(m_mutex);
    Statement update(m_db, "UPDATE players SET name = ?2 WHERE uuid = ?1");
    // Step answers false for an UPDATE, whether or not the uuid matched a row, so an unknown
    // player is silently passed over.
    update.Bind(1, uuid).Bind(2, name).Step();
}

std::pair<int64_t, int64_t> SqliteBackendStore::ApplyReport(const std::string& uuid,
                                                            const ReportedTotals& totals, int64_t weekId)
{
    std::lock_guard lock(m_mutex);
    // Declared before the statements, so they are finalized first on every way out, and the
    // rollback finds none of them still reading.
    Transaction transaction(m_db);
    Statement player(m_db, "SELECT id, won, lost, win_streak, loss_streak FROM players WHERE uuid = ?1");
    player.Bind(1, uuid);
    if (!player.Step())
        return {0, 0};
    const int64_t id = player.Int(0);
    Standing total{player.Int(1), player.Int(2), player.Int(3), player.Int(4)};
    const auto [won, lost] = NewGames(total, totals);
    // Nothing new was reported: leaving without Commit rolls back a transaction that wrote
    // nothing.
    if (won == 0 && lost == 0)
        return {0, 0};
    AddGames(total, won, lost, totals.lastGameWon);

    Standing week;
    Statement weekly(
        m_db, "SELECT won, lost, win_streak, loss_streak FROM weekly WHERE player_id = ?1 AND week_id = ?2");
    weekly.Bind(1, id).Bind(2, weekId);
    // The first report in a week finds no row, so `week` keeps its default values.
    if (weekly.Step())
        week = {weekly.Int(0), weekly.Int(1), weekly.Int(2), weekly.Int(3)};
    // The same new games go to both boards, but each has its own streaks, so the weekly ones
    // cannot be copied from the all-time row.
    AddGames(week, won, lost, totals.lastGameWon);

    Statement updateTotal(
        m_db, "UPDATE players SET won = ?2, lost = ?3, win_streak = ?4, loss_streak = ?5 WHERE id = ?1");
    updateTotal.Bind(1, id)
        .Bind(2, total.won)
        .Bind(3, total.lost)
        .Bind(4, total.winStreak)
        .Bind(5, total.lossStreak);
    updateTotal.Step();
    // Inserts the week's row or overwrites it with the full new counts; adding the new games in
    // SQL as well would count them twice.
    Statement updateWeek(m_db,
                         "INSERT INTO weekly (player_id, week_id, won, lost, win_streak, loss_streak) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (player_id, week_id) DO UPDATE SET "
                         "won = excluded.won, lost = excluded.lost, win_streak = excluded.win_streak, "
                         "loss_streak = excluded.loss_streak");
    updateWeek.Bind(1, id).Bind(2, weekId).Bind(3, week.won).Bind(4, week.lost).Bind(5, week.winStreak);
    updateWeek.Bind(6, week.lossStreak).Step();
    // Both tables change together here. An exception before this point leaves neither changed, so
    // the same report can be sent again.
    transaction.Commit();
    return {won, lost};
}

Board SqliteBackendStore::Ranking(const std::string& uuid, std::optional<int64_t> weekId, int count)
{
    std::lock_guard lock(m_mutex);
    // The board's rows as (player id, counts); ?9 is the week when there is one.
    const std::string source =
        weekId
            ? "(SELECT player_id AS pid, won, lost, win_streak, loss_streak FROM weekly WHERE week_id = ?9)"
            : "(SELECT id AS pid, won, lost, win_streak, loss_streak FROM players)";
    const std::string rows =
        "SELECT p.uuid, p.name, b.won, b.lost, b.win_streak, b.loss_streak, b.pid FROM " + source +
        " b JOIN players p ON p.id = b.pid WHERE b.won + b.lost > 0 ";
    Board board;
    Statement top(m_db, rows + "ORDER BY b.won DESC, b.lost ASC, b.pid ASC LIMIT ?1");
    top.Bind(1, static_cast<int64_t>(count));
    // The number 9 stays clear of the parameters 1 to 3 used by the queries. The all-time text has
    // no ?9, so it is bound only for a week.
    if (weekId)
        top.Bind(9, *weekId);
    while (top.Step())
        board.top.push_back(ReadRow(top));

    Statement mine(m_db, rows + "AND p.uuid = ?1");
    mine.Bind(1, uuid);
    if (weekId)
        mine.Bind(9, *weekId);
    // No games on this board: the answer carries uuid and name with zero counts and place 0, or
    // nothing of the player if the uuid is unknown.
    if (!mine.Step())
    {
        Statement player(m_db, "SELECT uuid, name FROM players WHERE uuid = ?1");
        player.Bind(1, uuid);
        if (player.Step())
            board.myData = {player.Text(0), player.Text(1)};
        return board;
    }
    board.myData = ReadRow(mine);
    const int64_t id = mine.Int(6);
    // The place is one more than the number of rows that sort earlier. For 3 won and 1 lost, a row
    // with 4 won is ahead, and so is one with 3 won and 0 lost; another 3/1 counts only with a
    // smaller id. This condition must stay in step with the ORDER BY of `top`, or the place would
    // contradict the list.
    Statement ahead(m_db,
                    "SELECT COUNT(*) FROM " + source +
                        " b WHERE b.won + b.lost > 0 AND (b.won > ?2 OR (b.won = ?2 AND b.lost < ?3) OR "
                        "(b.won = ?2 AND b.lost = ?3 AND b.pid < ?1))");
    ahead.Bind(1, id).Bind(2, board.myData.won).Bind(3, board.myData.lost);
    if (weekId)
        ahead.Bind(9, *weekId);
    // COUNT always gives one row, so the answer of Step needs no test.
    ahead.Step();
    board.myPlace = ahead.Int(0) + 1;
    return board;
}

} // namespace NavalBackend
