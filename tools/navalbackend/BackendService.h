#pragma once
// The cloud functions the game calls, independent of HTTP: "login" (registration on first
// use), "getWeeklyLeaderboard" and "reportWeeklyLeaderboard", each a JSON object carrying
// "protocol_version" 2, and the geo lookup. Answers are a status and a JSON body: 400 for a
// malformed request, 505 for another protocol version, 403 for an unknown player or a wrong
// secret, 500 when the store fails. Thread-safe as its store is.

#include "tools/navalbackend/BackendStore.h"
#include "tools/navalbackend/GeoTable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace NavalBackend
{

struct Reply
{
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

class BackendService
{
public:
    static constexpr int64_t PROTOCOL_VERSION = 2;
    static constexpr size_t MAX_BODY_BYTES = 16 * 1024; // no request of the game comes near
    static constexpr int MAX_BOARD_ROWS = 100;
    static constexpr size_t MAX_NAME_CHARACTERS = 32;
    static constexpr int64_t MAX_GAMES = 1'000'000'000; // totals beyond this are refused

    using Clock = std::function<int64_t()>; // seconds since 1970-01-01 UTC

    BackendService(BackendStore& store, GeoTable geo, Clock clock = {});

    // One cloud function call with its request body.
    [[nodiscard]] Reply Call(std::string_view function, std::string_view body);
    // The country code of `remoteAddress` as plain text; empty when the table has none.
    [[nodiscard]] Reply Geo(std::string_view remoteAddress) const;

    // Weeks start on Monday 00:00 UTC; week 0 holds 1970-01-01.
    [[nodiscard]] static int64_t WeekId(int64_t unixSeconds) noexcept;
    // A JSON error body.
    [[nodiscard]] static Reply Error(int status, std::string_view message);
    // Trimmed, control characters dropped, at most MAX_NAME_CHARACTERS characters.
    [[nodiscard]] static std::string CleanName(std::string_view name);

private:
    class Request;
    Reply Login(const Request& request);
    Reply Fetch(const Request& request);
    Reply Report(const Request& request);
    // The player when uuid and secret match one; none otherwise.
    [[nodiscard]] std::optional<PlayerRecord> Authenticate(const Request& request);

    BackendStore* m_store;
    GeoTable m_geo;
    Clock m_clock;
};

} // namespace NavalBackend
