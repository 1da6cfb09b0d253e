#pragma once
// The shared store: the same players and boards in PostgreSQL, so that several server
// processes (on several machines) serve one board. A small pool of connections per process;
// a report locks its player's row for the whole transaction, so concurrent reports of one
// player never lose an update.

#include "tools/navalbackend/BackendStore.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

struct pg_conn;

namespace NavalBackend
{

class PostgresBackendStore final : public BackendStore
{
public:
    static constexpr int POOL_SIZE = 4;

    // `conninfo` is a libpq connection URI; creates the tables when missing (under an advisory
    // lock, so that processes starting together do not race). Throws std::runtime_error.
    explicit PostgresBackendStore(const std::string& conninfo);
    ~PostgresBackendStore() override;
    PostgresBackendStore(const PostgresBackendStore&) = delete;
    PostgresBackendStore& operator=(const PostgresBackendStore&) = delete;

    bool InsertPlayer(const PlayerRecord& player) override;
    std::optional<PlayerRecord> FindPlayer(const std::string& uuid) override;
    void SetName(const std::string& uuid, const std::string& name) override;
    std::pair<int64_t, int64_t> ApplyReport(const std::string& uuid, const ReportedTotals& totals,
                                            int64_t weekId) override;
    Board Ranking(const std::string& uuid, std::optional<int64_t> weekId, int count) override;

    class Lease;

private:
    pg_conn* Acquire();
    void Release(pg_conn* connection);

    std::mutex m_mutex;
    std::condition_variable m_available;
    std::vector<pg_conn*> m_idle;
    std::vector<pg_conn*> m_all;
};

} // namespace NavalBackend
