/*
 * Answers the game's calls by checking a JSON body, authenticating the player and turning store
 * results into JSON replies. Call is the entry: it refuses unknown functions, oversized or
 * malformed bodies and other protocol versions, then wraps the body in a Request and hands it to
 * Login, Fetch or Report. Those throw BadRequest for bad members, which Call turns into a 400.
 * State lives in the store; the service itself holds the geo table and a replaceable clock that
 * decides the current week.
 */
#include "tools/navalbackend/BackendService.h"

#include "tools/navalbackend/Credentials.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <iostream>
#include <stdexcept>

namespace NavalBackend
{

// A malformed request: becomes a 400 answer naming what was wrong.
struct BadRequest : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// A parsed request body with typed member access.
class BackendService::Request
{
public:
    explicit Request(nlohmann::json body) : m_body(std::move(body)) {}

    // An absent member and a null count as the same. An empty text passes even when required, so
    // callers must test for it themselves.
    [[nodiscard]] std::string Text(const char* member, bool required) const
    {
        const auto it = m_body.find(member);
        if (it == m_body.end() || it->is_null())
        {
            if (required)
                throw BadRequest(std::string("\"") + member + "\" is missing");
            return {};
        }
        if (!it->is_string())
            throw BadRequest(std::string("\"") + member + "\" must be a text");
        return it->get<std::string>();
    }
    // Static and given its object, because counts sit both in the body itself and in the nested
    // "data". Accepts 0 to MAX_GAMES inclusive; the fallback is not range checked.
    [[nodiscard]] static int64_t Count(const nlohmann::json& object, const char* member, int64_t fallback,
                                       bool required)
    {
        const auto it = object.find(member);
        if (it == object.end() || it->is_null())
        {
            if (required)
                throw BadRequest(std::string("\"") + member + "\" is missing");
            return fallback;
        }
        if (!it->is_number_integer() && !it->is_number_unsigned())
            throw BadRequest(std::string("\"") + member + "\" must be a whole number");
        // Compared as unsigned before the conversion below, since 18446744073709551615 would turn
        // into -1 as an int64_t.
        if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(MAX_GAMES))
            throw BadRequest(std::string("\"") + member + "\" is out of range");
        const int64_t value = it->get<int64_t>();
        if (value < 0 || value > MAX_GAMES)
            throw BadRequest(std::string("\"") + member + "\" is out of range");
        return value;
    }
    // The pointer leads into m_body, so it is valid only while this Request lives. With required
    // set it is never null.
    [[nodiscard]] const nlohmann::json* Object(const char* member, bool required) const
    {
        const auto it = m_body.find(member);
        if (it == m_body.end() || it->is_null())
        {
            if (required)
                throw BadRequest(std::string("\"") + member + "\" is missing");
            return nullptr;
        }
        if (!it->is_object())
            throw BadRequest(std::string("\"") + member + "\" must be an object");
        return &*it;
    }
    [[nodiscard]] const nlohmann::json& Body() const noexcept { return m_body; }

private:
    nlohmann::json m_body;
};

namespace
{

int64_t SystemNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

nlohmann::json RowJson(const BoardRow& row)
{
    return {{"uuid", row.uuid}, {"name", row.name},           {"won", row.won},
            {"lost", row.lost}, {"winStreak", row.winStreak}, {"lossStreak", row.lossStreak}};
}

nlohmann::json BoardJson(const Board& board)
{
    nlohmann::json top = nlohmann::json::array();
    for (const BoardRow& row : board.top)
        top.push_back(RowJson(row));
    return {{"myPlace", board.myPlace}, {"myData", RowJson(board.myData)}, {"top", std::move(top)}};
}

Reply Json(const nlohmann::json& body)
{
    return {200, body.dump(), "application/json"};
}

// The protocol version check comes before any other: an old client learns that it is old.
bool IsCurrentProtocol(const nlohmann::json& body)
{
    // A missing version, the text "2" and the fraction 2.0 all fail here, just as another number
    // does.
    const auto it = body.find("protocol_version");
    return it != body.end() && it->is_number_integer() &&
           it->get<int64_t>() == BackendService::PROTOCOL_VERSION;
}

} // namespace

// The store is kept by pointer and must outlive the service. An empty clock is replaced by the
// system's.
BackendService::BackendService(BackendStore& store, GeoTable geo, Clock clock)
    : m_store(&store), m_geo(std::move(geo)), m_clock(clock ? std::move(clock) : Clock(&SystemNow))
{
}

int64_t BackendService::WeekId(int64_t unixSeconds) noexcept
{
    constexpr int64_t DAY = 86400;
    // Both divisions round down, also for negative times, where plain division would round toward
    // zero. Second 345600 is day 4, a Monday: 4 + 3 = 7 gives week 1. Second -259201 is day -4: -4
    // + 3 = -1 gives week -1.
    const int64_t days = unixSeconds >= 0 ? unixSeconds / DAY : -((-unixSeconds + DAY - 1) / DAY);
    const int64_t sinceMonday = days + 3; // 1970-01-01 was a Thursday
    return sinceMonday >= 0 ? sinceMonday / 7 : -((-sinceMonday + 6) / 7);
}

Reply BackendService::Error(int status, std::string_view message)
{
    return {status, nlohmann::json{{"error", message}}.dump(), "application/json"};
}

std::string BackendService::CleanName(std::string_view name)
{
    std::string kept;
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) // UTF-8 continuation bytes are >= 0x80
            kept += c;
    const auto trim = [](std::string& text)
    {
        const size_t first = text.find_first_not_of(" \t");
        text = first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t") - first + 1);
    };
    trim(kept);
    size_t characters = 0;
    // Counts the bytes that start a UTF-8 character. The cut falls at the start of character 33,
    // never inside one, because dumping a broken character to JSON would throw. Trimming again
    // removes a space the cut may have left at the end.
    for (size_t i = 0; i < kept.size(); ++i)
        if ((static_cast<unsigned char>(kept[i]) & 0xc0) != 0x80 && ++characters > MAX_NAME_CHARACTERS)
        {
            kept.resize(i);
            trim(kept);
            break;
        }
    return kept;
}

Reply BackendService::Call(std::string_view function, std::string_view body)
{
    if (function != "login" && function != "getWeeklyLeaderboard" && function != "reportWeeklyLeaderboard")
        return Error(400, "unknown function \"" + std::string(function) + "\"");
    if (body.size() > MAX_BODY_BYTES)
        return Error(400, "the request body is too large");
    // With exceptions turned off, a syntax error yields a discarded value instead of a throw; this
    // line is outside the try block.
    nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return Error(400, "the request body is not a JSON object");
    if (!IsCurrentProtocol(parsed))
        return Error(505, "protocol version " + std::to_string(PROTOCOL_VERSION) + " is required");
    const Request request(std::move(parsed));
    try
    {
        if (function == "login")
            return Login(request);
        if (function == "getWeeklyLeaderboard")
            return Fetch(request);
        return Report(request);
    }
    catch (const BadRequest& error)
    {
        // BadRequest is itself a std::exception, so this handler must stay ahead of the general
        // one, or bad members would be answered with 500.
        return Error(400, error.what());
    }
    catch (const std::exception& error)
    {
        // The details go to the server's log; the client gets a general message.
        std::cerr << "navalbackend: " << function << " failed: " << error.what() << "\n";
        return Error(500, "the server could not complete the request");
    }
}

// A missing uuid or secret throws and ends as 400, while empty ones give nullopt and so 403. An
// unknown player and a wrong secret look the same to the caller.
std::optional<PlayerRecord> BackendService::Authenticate(const Request& request)
{
    const std::string uuid = request.Text("uuid", true);
    const std::string secret = request.Text("secret", true);
    if (uuid.empty() || secret.empty())
        return std::nullopt;
    std::optional<PlayerRecord> player = m_store->FindPlayer(uuid);
    if (!player || !Credentials::Matches(player->secretSalt, secret, player->secretHash))
        return std::nullopt;
    return player;
}

Reply BackendService::Login(const Request& request)
{
    const std::string uuid = request.Text("uuid", false);
    const std::string name = CleanName(request.Text("name", false));
    // An absent, null or empty uuid means registration, whatever secret was sent.
    if (uuid.empty())
    {
        // A new player: a fresh identity; a nameless one gets a name to show on the board.
        PlayerRecord player;
        const std::string secret = Credentials::NewSecret();
        player.secretSalt = Credentials::NewSalt();
        player.secretHash = Credentials::HashSecret(player.secretSalt, secret);
        // A refused insert is tried again with a new uuid, and the default name follows it: a uuid
        // starting with 3fa8 gives "Sailor 3fa8". Secret, salt and hash stay the same.
        do
        {
            player.uuid = Credentials::NewUuid();
            player.name = name.empty() ? "Sailor " + player.uuid.substr(0, 4) : name;
        } while (!m_store->InsertPlayer(player));
        // The record holds just the salt and hash, so the client must keep the secret from this
        // reply.
        return Json({{"uuid", player.uuid}, {"secret", secret}, {"name", player.name}});
    }
    std::optional<PlayerRecord> player = Authenticate(request);
    if (!player)
        return Error(403, "unknown player or wrong secret");
    // An empty name keeps the stored one, and an unchanged name costs no write.
    if (!name.empty() && name != player->name)
    {
        m_store->SetName(player->uuid, name);
        player->name = name;
    }
    return Json({{"uuid", player->uuid}, {"secret", request.Text("secret", true)}, {"name", player->name}});
}

Reply BackendService::Fetch(const Request& request)
{
    std::optional<PlayerRecord> player = Authenticate(request);
    if (!player)
        return Error(403, "unknown player or wrong secret");
    const int64_t asked = Request::Count(request.Body(), "count", MAX_BOARD_ROWS, false);
    // Asking for 250 gives 100 rows, and so does leaving count out; -1 was already refused. The
    // cap also makes the cast to int lossless.
    const int count = static_cast<int>(std::min<int64_t>(asked, MAX_BOARD_ROWS));
    // Read once, so that the weekly board and weekId agree even when the week turns during the
    // call.
    const int64_t week = WeekId(m_clock());
    return Json({{"week", BoardJson(m_store->Ranking(player->uuid, week, count))},
                 {"total", BoardJson(m_store->Ranking(player->uuid, std::nullopt, count))},
                 {"weekId", week}});
}

Reply BackendService::Report(const Request& request)
{
    std::optional<PlayerRecord> player = Authenticate(request);
    if (!player)
        return Error(403, "unknown player or wrong secret");
    // Dereferencing is fine because a missing "data" throws. The reference points into the
    // request, which outlives this call.
    const nlohmann::json& data = *request.Object("data", true);
    ReportedTotals totals;
    totals.won = Request::Count(data, "won", 0, true);
    totals.lost = Request::Count(data, "lost", 0, true);
    const auto last = data.find("lastMatchResult");
    if (last == data.end() || !last->is_string() || (*last != "won" && *last != "lost"))
        throw BadRequest("\"lastMatchResult\" must be \"won\" or \"lost\"");
    totals.lastGameWon = *last == "won";
    // The reply repeats the won and lost numbers the store returned, not the totals the client
    // sent.
    const auto [won, lost] = m_store->ApplyReport(player->uuid, totals, WeekId(m_clock()));
    return Json({{"status", "ok"}, {"counted", {{"won", won}, {"lost", lost}}}});
}

Reply BackendService::Geo(std::string_view remoteAddress) const
{
    // An address without an entry still answers 200, with an empty body.
    return {200, m_geo.Lookup(remoteAddress).value_or(""), "text/plain"};
}

} // namespace NavalBackend
