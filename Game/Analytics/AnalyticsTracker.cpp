/*
 * Turns game happenings into named analytics events and keeps the running play statistics that
 * describe the player. Each Track method that has parameters to send clears the shared eventData,
 * fills it and passes it to Send, while the training counters are only stored until
 * LAUNCH_SESSION_COMPLETED collects them. AnalyticsData holds the statistics, and Populate merges
 * them with the country, server and leaderboard facts. ToJson and FromJson both walk the same
 * field list, so the stored form has one definition.
 */
#include "Game/Analytics/AnalyticsTracker.h"

#include "Engine/Core/Log.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "GameModules/Backend/IGeoLocation.h"
#include "GameModules/Backend/WeeklyLeaderboardStats.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Online/NetworkManager.h"
#include "GameModules/Storage/IStorage.h"

#include <stdexcept>

namespace Game
{
namespace
{

namespace A = TarnModules::Analytics;

// The one list of stored fields: ToJson walks it with a const record and FromJson with a mutable
// one, hence the template. The strings are the keys in the stored record, so a changed string no
// longer finds values saved under the former one. A new statistic needs a line here to be stored
// at all.
template <class Record> void VisitFields(Record& r, auto&& visit)
{
    visit("totalMatchesPlayed", r.totalMatchesPlayed);
    visit("tutorialMatchesPlayed", r.tutorialMatchesPlayed);
    visit("trainingPlayed", r.trainingPlayed);
    visit("trainingUsedLastSession", r.trainingUsedLastSession);
    visit("trainingHitsLastSession", r.trainingHitsLastSession);
    visit("highestMatchmakingTimeFail", r.highestMatchmakingTimeFail);
    visit("highestMatchmakingTimeSuccess", r.highestMatchmakingTimeSuccess);
    visit("lastMatchmakingTime", r.lastMatchmakingTime);
    visit("lastMatchmakingSuccess", r.lastMatchmakingSuccess);
    visit("lowestMatchmakingTime", r.lowestMatchmakingTime);
}

// A negative lowest means no time yet, so a plain minimum would stay at -1 for good. Starting from
// -1, the times 30, 12 and 20 leave 30, then 12, then 12.
void UpdateLowest(AnalyticsData& r, int32_t time)
{
    if (r.lowestMatchmakingTime < 0 || time < r.lowestMatchmakingTime)
        r.lowestMatchmakingTime = time;
}

} // namespace

void AnalyticsData::Populate(A::AnalyticsDictionary& d) const
{
    if (const auto geo = Services::Get<IGeoLocation>(); geo && geo->hasCountryCode())
        d.Add("orbis_country_code", geo->countryCode());
    if (Services::Get<NetworkManager>())
    {
        const std::string server = Engine::PlayerPrefs::GetString(NetworkManager::m_lastServerUsedKey);
        if (!server.empty())
            d.Add("photon_server", server);
    }
    // Without storage or a stored record the default-made stats are used, so the three leaderboard
    // values are present in either case.
    WeeklyLeaderboardStats stats;
    if (const auto storage = Services::Get<IStorage>())
        if (const auto stored = storage->GetRef<WeeklyLeaderboardStats>())
            stats = *stored;
    d.Add("winrate", double(stats.winRate()));
    d.Add("wins_in_a_row", int32_t(stats.winStreak()));
    d.Add("loss_in_a_row", int32_t(stats.lossStreak()));
    d.Add("total_matches_played", totalMatchesPlayed);
    d.Add("tutorial_matches_played", tutorialMatchesPlayed);
    d.Add("training_played", trainingPlayed);
    if (highestMatchmakingTimeSuccess >= 0)
        d.Add("highest_mm_time_success", highestMatchmakingTimeSuccess);
    if (highestMatchmakingTimeFail >= 0)
        d.Add("highest_mm_time_fail", highestMatchmakingTimeFail);
    // The flag starts as false, which would read as "fail" before any matchmaking; the time tells
    // whether there is a result to report.
    if (lastMatchmakingTime >= 0)
    {
        d.Add("last_mm_time", lastMatchmakingTime);
        d.Add("last_mm_result", std::string(lastMatchmakingSuccess ? "success" : "fail"));
    }
    if (lowestMatchmakingTime >= 0)
        d.Add("lowest_mm_time", lowestMatchmakingTime);
    d.Add("config", std::string("UNDEFINED"));
}

nlohmann::ordered_json AnalyticsData::ToJson() const
{
    // The base class writes its part first, and the fields below are added to that same object.
    nlohmann::ordered_json json = AUserData::ToJson();
    VisitFields(*this, [&](const char* name, const auto& field) { json[name] = field; });
    return json;
}

void AnalyticsData::FromJson(const nlohmann::ordered_json& json)
{
    AUserData::FromJson(json);
    VisitFields(*this,
                [&](const char* name, auto& field)
                {
                    // A key missing from the record leaves the member as it was, so records saved
                    // before a field existed still load. A member of an incompatible type makes
                    // get_to throw.
                    if (auto member = json.find(name); member != json.end())
                        member->get_to(field);
                });
}

std::string_view ToAnalyticsParameter(const GameResult& gameResult)
{
    switch (gameResult.type)
    {
    case GameResultType::Victory:
        return "win";
    case GameResultType::Draw:
        return "draw";
    case GameResultType::Defeat:
        return "loss";
    }
    // Reached only by a value outside the three cases. TrackLevelFinished calls this function
    // first, so such a result leaves its counters and event data untouched.
    throw std::out_of_range("gameResult");
}

AnalyticsTracker& AnalyticsTracker::Instance()
{
    // A missing entry and an entry of another type both come out of the cast as null, and a new
    // tracker is then registered under the name. The returned reference relies on the registry
    // keeping its shared pointer, because the local one ends with this call.
    auto found = std::dynamic_pointer_cast<AnalyticsTracker>(A::TrackerRegistry::Find(ASSET_NAME));
    if (!found)
    {
        found = std::make_shared<AnalyticsTracker>();
        A::TrackerRegistry::Register(std::string(ASSET_NAME), found);
    }
    return *found;
}

// Reports the training counters with this one event and zeroes them at once, so that a use or a
// hit is counted towards a single session. trainingPlayed is left alone, since it covers the
// player's whole history.
void AnalyticsTracker::PopulateExtraEventData(std::string_view eventName, A::AnalyticsDictionary& data)
{
    if (eventName != "LAUNCH_SESSION_COMPLETED")
        return;
    AnalyticsData& r = UserData();
    data.Add("training_used", r.trainingUsedLastSession);
    data.Add("training_hit", r.trainingHitsLastSession);
    r.trainingUsedLastSession = 0;
    r.trainingHitsLastSession = 0;
    r.Save();
}

// Passes the shared dictionary by address, so the caller must have cleared it and filled it for
// this very event; anything left over would go out under the wrong name.
void AnalyticsTracker::Send(std::string_view eventName)
{
    TrackEvent(eventName, &eventData, A::ETrackingEndpoint::AMPLITUDE);
}

void AnalyticsTracker::TrackNameInputScreenShown()
{
    eventData.Clear();
    eventData.Add("type", std::string("name"));
    Send("SCREEN_SCREEN_SHOWN");
}

void AnalyticsTracker::TrackRateMeCLicked(std::string_view result)
{
    eventData.Clear();
    eventData.Add("result", std::string(result));
    Send("SCREEN_RATEME_PRESSED");
}

void AnalyticsTracker::TrackTrainingModeSelected(std::string_view modeName)
{
    eventData.Clear();
    eventData.Add("type", std::string(modeName));
    Send("GAME_TRAINING_SELECTED");
}

// No event is sent here. The count waits in the saved record until PopulateExtraEventData reports
// it, which lets it outlast a restart of the game.
void AnalyticsTracker::TrackTrainingUsed()
{
    AnalyticsData& r = UserData();
    r.trainingPlayed = true;
    ++r.trainingUsedLastSession;
    r.Save();
}

void AnalyticsTracker::TrackTrainingHit()
{
    ++UserData().trainingHitsLastSession;
    UserData().Save();
}

void AnalyticsTracker::TrackLevelStarted(int32_t levelId)
{
    eventData.Clear();
    eventData.Add("level", levelId);
    Send("GAME_LEVEL_STARTED");
}

void AnalyticsTracker::TrackLevelAborted(std::string_view reason)
{
    Engine::Log::Error("Level aborted: " + std::string(reason));
    eventData.Clear();
    eventData.Add("reason", std::string(reason));
    Send("GAME_SYNCHRONISATION_ISSUE");
}

void AnalyticsTracker::TrackLevelFinished(const LevelFinished& l)
{
    const std::string_view result = ToAnalyticsParameter(l.result); // throws before anything changes
    AnalyticsData& r = UserData();
    if (l.isTutorial)
        ++r.tutorialMatchesPlayed;
    else
        ++r.totalMatchesPlayed;
    // The new total is in the record before Send, so user data gathered for this event already
    // counts the match just finished.
    r.Save();
    eventData.Clear();
    eventData.Add("result", std::string(result));
    eventData.Add("reason", l.reason);
    // A bot match reports 0. Otherwise this is the time of the last success: a success after 12
    // and then a failure after 30 still give 12 here.
    eventData.Add("matchmaking_time", l.playingWithBot ? 0 : m_lastMatchmakingTime);
    eventData.Add("weapon_used", l.throws);
    eventData.Add("weapon_hit", l.hits);
    eventData.Add("body_toggle_used", l.moved);
    eventData.Add("player_side", std::string("left"));
    eventData.Add("is_master_client", l.isMaster);
    eventData.Add("playing_with_bot", l.playingWithBot);
    eventData.Add("type", std::string(l.isTutorial ? "tutorial" : "match"));
    eventData.Add("worst_ping", l.worstPing);
    eventData.Add("average_ping", l.averagePing);
    eventData.Add("bad_ping", l.badPing);
    eventData.Add("opponents", l.opponents);
    eventData.Add("opponents_killed", l.opponentsKilled);
    eventData.Add("flawless", l.flawless);
    eventData.Add("level", l.levelId);
    Send("GAME_LEVEL_COMPLETED");
}

void AnalyticsTracker::TrackMatchmakingStarted()
{
    // Null rather than eventData, which may still hold the parameters of the event before.
    TrackEvent("GAME_MATCHMAKING_STARTED", nullptr, A::ETrackingEndpoint::AMPLITUDE);
}

void AnalyticsTracker::TrackMatchmakingFailed(int32_t time, std::string_view reason)
{
    AnalyticsData& r = UserData();
    r.lastMatchmakingTime = time;
    r.lastMatchmakingSuccess = false;
    // The starting value of -1 lies below any real time, so the maximum needs no special case for
    // the first one, unlike UpdateLowest.
    r.highestMatchmakingTimeFail = std::max(r.highestMatchmakingTimeFail, time);
    UpdateLowest(r, time);
    eventData.Clear();
    eventData.Add("reason", std::string(reason));
    eventData.Add("matchmakingTime", time);
    Send("GAME_MATCHMAKING_FAILED");
}

void AnalyticsTracker::TrackMatchmakingSucceeded(int32_t time, std::string_view opponentCountry)
{
    // Kept apart from the record's lastMatchmakingTime, which failures overwrite too.
    m_lastMatchmakingTime = time;
    AnalyticsData& r = UserData();
    r.lastMatchmakingTime = time;
    r.lastMatchmakingSuccess = true;
    r.highestMatchmakingTimeSuccess = std::max(r.highestMatchmakingTimeSuccess, time);
    UpdateLowest(r, time);
    eventData.Clear();
    eventData.Add("opponent_country", std::string(opponentCountry));
    eventData.Add("matchmaking_time", time);
    Send("GAME_MATCHMAKING_SUCCEEDED");
}

} // namespace Game
