#pragma once
// Where the backend keeps its players and their results. Two implementations share this
// interface: SQLite for one machine, PostgreSQL for several server processes on one board.
// Every operation is one transaction; implementations are safe to call from many threads.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace NavalBackend
{

struct PlayerRecord
{
    int64_t id = 0; // registration order; breaks ties in the ranking
    std::string uuid;
    std::string name;
    std::string secretSalt; // hex
    std::string secretHash; // hex SHA-256 of salt + secret; the secret itself is never stored
};

// One game outcome report, as totals: the service derives the new games from them, so a
// report repeated or merged with a later one never counts a game twice.
struct ReportedTotals
{
    int64_t won = 0;
    int64_t lost = 0;
    bool lastGameWon = false;
};

struct BoardRow
{
    std::string uuid;
    std::string name;
    int64_t won = 0;
    int64_t lost = 0;
    int64_t winStreak = 0;
    int64_t lossStreak = 0;
};

struct Board
{
    int64_t myPlace = 0; // 1 for the first place; 0 when the player has no game on this board
    BoardRow myData;
    std::vector<BoardRow> top;
};

class BackendStore
{
public:
    virtual ~BackendStore() = default;

    // False when the uuid is already taken (the caller draws a new one).
    virtual bool InsertPlayer(const PlayerRecord& player) = 0;
    [[nodiscard]] virtual std::optional<PlayerRecord> FindPlayer(const std::string& uuid) = 0;
    virtual void SetName(const std::string& uuid, const std::string& name) = 0;
    // Applies the games that `totals` holds beyond the stored totals to the all-time and the
    // `weekId` board, under a lock of the player's row. Answers the games added (won, lost).
    virtual std::pair<int64_t, int64_t> ApplyReport(const std::string& uuid, const ReportedTotals& totals,
                                                    int64_t weekId) = 0;
    // The all-time board when `weekId` is empty.
    [[nodiscard]] virtual Board Ranking(const std::string& uuid, std::optional<int64_t> weekId,
                                        int count) = 0;
};

// "sqlite file path" or "postgresql://..." / "postgres://..."; throws std::runtime_error with
// a readable reason when the store cannot be opened.
[[nodiscard]] std::unique_ptr<BackendStore> OpenStore(const std::string& location);

} // namespace NavalBackend
