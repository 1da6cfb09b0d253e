#pragma once
// The embedded store: one SQLite file, one connection shared under a mutex (SQLite writes one
// transaction at a time anyway), write-ahead logging so that readers of other processes are
// not blocked.

#include "tools/navalbackend/BackendStore.h"

#include <mutex>
#include <string>

struct sqlite3;

namespace NavalBackend
{

class SqliteBackendStore final : public BackendStore
{
public:
    // Creates the file and its tables when missing; throws std::runtime_error on failure.
    explicit SqliteBackendStore(const std::string& path);
    ~SqliteBackendStore() override;
    SqliteBackendStore(const SqliteBackendStore&) = delete;
    SqliteBackendStore& operator=(const SqliteBackendStore&) = delete;

    bool InsertPlayer(const PlayerRecord& player) override;
    std::optional<PlayerRecord> FindPlayer(const std::string& uuid) override;
    void SetName(const std::string& uuid, const std::string& name) override;
    std::pair<int64_t, int64_t> ApplyReport(const std::string& uuid, const ReportedTotals& totals,
                                            int64_t weekId) override;
    Board Ranking(const std::string& uuid, std::optional<int64_t> weekId, int count) override;

private:
    void Execute(const char* sql);

    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
};

} // namespace NavalBackend
