/*
 * Keeps players and boards in PostgreSQL through a fixed pool of libpq connections. Each operation
 * takes a Lease, which waits for an idle connection and gives it back at the end of the scope, and
 * runs its queries as Result objects on it. A Result only records a failure; Check turns it into
 * an exception. ApplyReport wraps its reads and writes in a Transaction, while the single
 * statements elsewhere commit by themselves. An operation must not take a second Lease while
 * holding one, or callers could wait for each other forever.
 */
#include "tools/navalbackend/PostgresBackendStore.h"

#include "tools/navalbackend/Standing.h"

#include <libpq-fe.h>

#include <stdexcept>
#include <string>

namespace NavalBackend
{
namespace
{

// Both rank indexes follow the ORDER BY of Ranking; the weekly one starts with week_id because
// that query first narrows to one week. Every statement says IF NOT EXISTS, since the text runs at
// each start.
constexpr const char* SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS players (
  id BIGSERIAL PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  secret_salt TEXT NOT NULL,
  secret_hash TEXT NOT NULL,
  won BIGINT NOT NULL DEFAULT 0,
  lost BIGINT NOT NULL DEFAULT 0,
  win_streak BIGINT NOT NULL DEFAULT 0,
  loss_streak BIGINT NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS weekly (
  player_id BIGINT NOT NULL REFERENCES players(id),
  week_id BIGINT NOT NULL,
  won BIGINT NOT NULL DEFAULT 0,
  lost BIGINT NOT NULL DEFAULT 0,
  win_streak BIGINT NOT NULL DEFAULT 0,
  loss_streak BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (player_id, week_id));
CREATE INDEX IF NOT EXISTS players_rank ON players (won DESC, lost ASC, id ASC);
CREATE INDEX IF NOT EXISTS weekly_rank ON weekly (week_id, won DESC, lost ASC, player_id ASC);
)sql";

// Changing this number would let processes with the old and the new value run the schema at the
// same time.
constexpr int64_t SCHEMA_LOCK_KEY = 0x6e6176616c; // any fixed number shared by all our servers

// A query's result, cleared when it goes out of scope. Values always travel as parameters.
class Result
{
public:
    Result(PGconn* connection, const std::string& sql, const std::vector<std::string>& params = {})
    {
        // These are pointers into `params`, which outlives the call. No parameter types are passed
        // either, so the server infers each one from the query.
        std::vector<const char*> values;
        for (const std::string& p : params)
            values.push_back(p.c_str());
        // Without parameters the simple protocol runs, which also takes several statements
        // (the schema); values never travel that way.
        m_result = params.empty() ? PQexec(connection, sql.c_str())
                                  : PQexecParams(connection, sql.c_str(), static_cast<int>(values.size()),
                                                 nullptr, values.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(m_result);
        // A failure is kept rather than thrown, so that the rollback in a destructor and the
        // schema step in the constructor can go on after it.
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        {
            m_error = PQresultErrorMessage(m_result);
            m_state = PQresultErrorField(m_result, PG_DIAG_SQLSTATE)
                          ? PQresultErrorField(m_result, PG_DIAG_SQLSTATE)
                          : "";
        }
    }
    ~Result() { PQclear(m_result); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    Result& Check()
    {
        if (!m_error.empty())
            throw std::runtime_error("postgresql: " + m_error);
        return *this;
    }
    [[nodiscard]] bool Failed() const noexcept { return !m_error.empty(); }
    [[nodiscard]] int Rows() const { return PQntuples(m_result); }
    [[nodiscard]] std::string Text(int row, int column) const { return PQgetvalue(m_result, row, column); }
    // Results are asked for in text format, hence the parsing; stoll throws if the column holds no
    // number.
    [[nodiscard]] int64_t Int(int row, int column) const { return std::stoll(Text(row, column)); }

private:
    PGresult* m_result = nullptr;
    std::string m_error;
    std::string m_state;
};

// Rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(PGconn* connection) : m_connection(connection)
    {
        Result(connection, "BEGIN").Check();
    }
    ~Transaction()
    {
        // The outcome goes unchecked because a destructor must not throw, and it may be running
        // during another exception.
        if (!m_done)
            Result(m_connection, "ROLLBACK");
    }
    void Commit()
    {
        // PostgreSQL answers COMMIT on an already failed transaction without an error although it
        // rolls back, so every statement before this one has to be Checked.
        Result(m_connection, "COMMIT").Check();
        m_done = true;
    }

private:
    PGconn* m_connection;
    bool m_done = false;
};

BoardRow ReadRow(const Result& r, int row)
{
    // Relies on the column order uuid, name, won, lost, win_streak, loss_streak in the SELECT of
    // Ranking.
    return {r.Text(row, 0), r.Text(row, 1), r.Int(row, 2), r.Int(row, 3), r.Int(row, 4), r.Int(row, 5)};
}

} // namespace

// Borrows one pooled connection for a scope.
class PostgresBackendStore::Lease
{
public:
    explicit Lease(PostgresBackendStore& store) : m_store(store), m_connection(store.Acquire()) {}
    ~Lease() { m_store.Release(m_connection); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    [[nodiscard]] PGconn* Get() const noexcept { return m_connection; }

private:
    PostgresBackendStore& m_store;
    PGconn* m_connection;
};

PostgresBackendStore::PostgresBackendStore(const std::string& conninfo)
{
    for (int i = 0; i < POOL_SIZE; ++i)
    {
        PGconn* connection = PQconnectdb(conninfo.c_str());
        if (PQstatus(connection) != CONNECTION_OK)
        {
            // Copied before PQfinish, which frees the connection together with its message.
            const std::string reason = PQerrorMessage(connection);
            PQfinish(connection);
            // The destructor does not run for a constructor that throws, so the connections opened
            // so far are closed here.
            for (PGconn* open : m_all)
                PQfinish(open);
            throw std::runtime_error("cannot connect to PostgreSQL: " + reason);
        }
        // m_all keeps every connection for the final PQfinish; m_idle holds just those not leased
        // at the moment.
        m_all.push_back(connection);
        m_idle.push_back(connection);
    }
    Lease lease(*this);
    // Otherwise the IF NOT EXISTS clauses send a notice for each table or index already there.
    Result(lease.Get(), "SET client_min_messages TO WARNING").Check();
    // The lock belongs to the session, so taking it, running the schema and unlocking must share
    // this one lease. Left locked, it would hold up other starting processes as long as the pooled
    // connection lives.
    Result(lease.Get(), "SELECT pg_advisory_lock($1)", {std::to_string(SCHEMA_LOCK_KEY)}).Check();
    // The failure is only noted here, so that the unlock below is reached in either case.
    const bool created = !Result(lease.Get(), SCHEMA).Failed();
    Result(lease.Get(), "SELECT pg_advisory_unlock($1)", {std::to_string(SCHEMA_LOCK_KEY)}).Check();
    if (!created)
        Result(lease.Get(), SCHEMA).Check(); // reports the reason
}

PostgresBackendStore::~PostgresBackendStore()
{
    for (PGconn* connection : m_all)
        PQfinish(connection);
}

PGconn* PostgresBackendStore::Acquire()
{
    std::unique_lock lock(m_mutex);
    // With all POOL_SIZE connections leased, callers block here without a time limit. The
    // predicate also covers spurious wake-ups.
    m_available.wait(lock, [this] { return !m_idle.empty(); });
    PGconn* connection = m_idle.back();
    m_idle.pop_back();
    lock.unlock();
    // Done outside the mutex, since reconnecting can take long and would hold up other threads.
    // PQreset keeps the same PGconn, so the pointer in m_all stays valid.
    if (PQstatus(connection) != CONNECTION_OK)
        PQreset(connection); // a restarted database: try once more before the query fails
    return connection;
}

void PostgresBackendStore::Release(PGconn* connection)
{
    {
        // The inner scope ends the lock before the notify, so the woken thread need not wait for
        // it.
        std::lock_guard lock(m_mutex);
        m_idle.push_back(connection);
    }
    m_available.notify_one();
}

bool PostgresBackendStore::InsertPlayer(const PlayerRecord& player)
{
    Lease lease(*this);
    // A taken uuid is no error with DO NOTHING: RETURNING then gives no row, and the row count
    // tells the two cases apart.
    Result insert(lease.Get(),
                  "INSERT INTO players (uuid, name, secret_salt, secret_hash) VALUES ($1, $2, $3, $4) "
                  "ON CONFLICT (uuid) DO NOTHING RETURNING id",
                  {player.uuid, player.name, player.secretSalt, player.secretHash});
    return insert.Check().Rows() == 1;
}

std::optional<PlayerRecord> PostgresBackendStore::FindPlayer(const std::string& uuid)
{
    Lease lease(*this);
    Result find(lease.Get(), "SELECT id, uuid, name, secret_salt, secret_hash FROM players WHERE uuid = $1",
                {uuid});
    if (find.Check().Rows() == 0)
        return std::nullopt;
    return PlayerRecord{find.Int(0, 0), find.Text(0, 1), find.Text(0, 2), find.Text(0, 3), find.Text(0, 4)};
}

void PostgresBackendStore::SetName(const std::string& uuid, const std::string& name)
{
    Lease lease(*this);
    // An unknown uuid updates no row and passes without an error.
    Result(lease.Get(), "UPDATE players SET name = $2 WHERE uuid = $1", {uuid, name}).Check();
}

std::pair<int64_t, int64_t> PostgresBackendStore::ApplyReport(const std::string& uuid,
                                                              const ReportedTotals& totals, int64_t weekId)
{
    Lease lease(*this);
    PGconn* c = lease.Get();
    // Declared after the lease, so on each way out the rollback comes before the connection
    // returns to the pool.
    Transaction transaction(c);
    // FOR UPDATE makes a second report of this player wait until the first has ended, then read
    // the totals it wrote. The weekly row needs no lock of its own, because reports reach it only
    // through this one.
    Result player(c, "SELECT id, won, lost, win_streak, loss_streak FROM players WHERE uuid = $1 FOR UPDATE",
                  {uuid});
    if (player.Check().Rows() == 0)
        return {0, 0};
    const std::string id = player.Text(0, 0);
    Standing total{player.Int(0, 1), player.Int(0, 2), player.Int(0, 3), player.Int(0, 4)};
    const auto [won, lost] = NewGames(total, totals);
    // A repeated report ends here without a write; the rollback releases the row lock.
    if (won == 0 && lost == 0)
        return {0, 0};
    AddGames(total, won, lost, totals.lastGameWon);

    const std::string week = std::to_string(weekId);
    Standing thisWeek;
    Result weekly(
        c, "SELECT won, lost, win_streak, loss_streak FROM weekly WHERE player_id = $1 AND week_id = $2",
        {id, week});
    // Without a row for this week the standing stays at its defaults, and the upsert below inserts
    // it.
    if (weekly.Check().Rows() == 1)
        thisWeek = {weekly.Int(0, 0), weekly.Int(0, 1), weekly.Int(0, 2), weekly.Int(0, 3)};
    AddGames(thisWeek, won, lost, totals.lastGameWon);

    Result(c, "UPDATE players SET won = $2, lost = $3, win_streak = $4, loss_streak = $5 WHERE id = $1",
           {id, std::to_string(total.won), std::to_string(total.lost), std::to_string(total.winStreak),
            std::to_string(total.lossStreak)})
        .Check();
    // Full new values are written, not increments, which is correct only because they were
    // computed under the row lock.
    Result(c,
           "INSERT INTO weekly (player_id, week_id, won, lost, win_streak, loss_streak) VALUES ($1, $2, $3, "
           "$4, $5, $6) "
           "ON CONFLICT (player_id, week_id) DO UPDATE SET won = EXCLUDED.won, lost = EXCLUDED.lost, "
           "win_streak = EXCLUDED.win_streak, loss_streak = EXCLUDED.loss_streak",
           {id, week, std::to_string(thisWeek.won), std::to_string(thisWeek.lost),
            std::to_string(thisWeek.winStreak), std::to_string(thisWeek.lossStreak)})
        .Check();
    transaction.Commit();
    return {won, lost};
}

Board PostgresBackendStore::Ranking(const std::string& uuid, std::optional<int64_t> weekId, int count)
{
    Lease lease(*this);
    PGconn* c = lease.Get();
    // Every query below takes the same numbered parameters; $2 is the week, which the all-time
    // source names without using it (PostgreSQL refuses a parameter it cannot type).
    const std::string source =
        weekId
            ? "(SELECT player_id AS pid, won, lost, win_streak, loss_streak FROM weekly WHERE week_id = $2)"
            : "(SELECT id AS pid, won, lost, win_streak, loss_streak FROM players WHERE $2::bigint IS NOT "
              "NULL)";
    const std::string rows =
        "SELECT p.uuid, p.name, b.won, b.lost, b.win_streak, b.loss_streak, b.pid FROM " + source +
        " b JOIN players p ON p.id = b.pid WHERE b.won + b.lost > 0 ";
    // "0" only fills the place in the all-time query: its test $2 IS NOT NULL holds for any
    // number, so no player is filtered out.
    const std::string week = weekId ? std::to_string(*weekId) : "0";
    Board board;
    // The test on $1 is always true and is there to give the unused uuid parameter a type. The
    // order is more wins, then fewer losses, then the earlier registration.
    Result top(c, rows + "AND $1::text IS NOT NULL ORDER BY b.won DESC, b.lost ASC, b.pid ASC LIMIT $3",
               {uuid, week, std::to_string(count)});
    top.Check();
    for (int i = 0; i < top.Rows(); ++i)
        board.top.push_back(ReadRow(top, i));

    Result mine(c, rows + "AND p.uuid = $1", {uuid, week});
    if (mine.Check().Rows() == 0)
    {
        // A player without games on this board still gets uuid and name, with zero counts and
        // place 0. An unknown uuid leaves even these empty.
        Result player(c, "SELECT uuid, name FROM players WHERE uuid = $1", {uuid});
        if (player.Check().Rows() == 1)
            board.myData = {player.Text(0, 0), player.Text(0, 1)};
        return board;
    }
    board.myData = ReadRow(mine, 0);
    // Counts the rows that sort before the player's, by the same three keys as the ORDER BY above;
    // the two must change together. With 5 won, 2 lost and pid 7, the rows 6/9, 5/1 and 5/2 with
    // pid 4 are ahead, so the place is 3 + 1 = 4. Here $1 is the pid, not the uuid.
    Result ahead(
        c,
        "SELECT COUNT(*) FROM " + source +
            " b WHERE b.won + b.lost > 0 AND (b.won > $3 OR (b.won = $3 AND b.lost < $4) OR "
            "(b.won = $3 AND b.lost = $4 AND b.pid < $1::bigint))",
        {mine.Text(0, 6), week, std::to_string(board.myData.won), std::to_string(board.myData.lost)});
    board.myPlace = ahead.Check().Int(0, 0) + 1;
    return board;
}

} // namespace NavalBackend
