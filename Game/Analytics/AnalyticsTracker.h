#pragma once
// The game's own analytics tracker ("QXAnalytics"): the match, matchmaking, training and
// rating events, all to Amplitude, and the small stored record of play statistics that goes,
// with the leaderboard and network facts, as user data with every event.

#include "Game/Match/GameResult.h"
#include "TarnModules/Analytics/AScriptableTracker.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Game
{

class AnalyticsData final : public TarnModules::Analytics::AUserData
{
public:
    int32_t totalMatchesPlayed = 0;
    int32_t tutorialMatchesPlayed = 0;
    bool trainingPlayed = false;
    int32_t trainingUsedLastSession = 0;
    int32_t trainingHitsLastSession = 0;
    int32_t highestMatchmakingTimeFail = -1; // -1: none yet
    int32_t highestMatchmakingTimeSuccess = -1;
    int32_t lastMatchmakingTime = -1;
    bool lastMatchmakingSuccess = false;
    int32_t lowestMatchmakingTime = -1;

    void Populate(TarnModules::Analytics::AnalyticsDictionary& dictionary) const override;
    [[nodiscard]] nlohmann::ordered_json ToJson() const override;
    void FromJson(const nlohmann::ordered_json& json) override;
};

// "win", "draw" or "loss"; another value is an argument error naming "gameResult".
[[nodiscard]] std::string_view ToAnalyticsParameter(const GameResult& gameResult);

struct LevelFinished
{
    GameResult result;
    std::string reason;
    int32_t throws = 0;
    int32_t hits = 0;
    bool moved = false;
    bool isMaster = true;
    bool playingWithBot = true;
    bool isTutorial = false;
    int32_t worstPing = 0;
    int32_t averagePing = 0;
    bool badPing = false;
    int32_t opponents = 1;
    int32_t opponentsKilled = 0;
    bool flawless = false;
    int32_t levelId = 0;
};

class AnalyticsTracker final : public TarnModules::Analytics::AScriptableTrackerOf<AnalyticsData>
{
public:
    static constexpr std::string_view ASSET_NAME = "AnalyticsTracker";

    [[nodiscard]] std::string PreferencesKey() const override { return "QXAnalytics"; }
    void Initialize() override {}
    void PopulateExtraEventData(std::string_view eventName,
                                TarnModules::Analytics::AnalyticsDictionary& data) override;

    // The registered tracker asset (made on first use).
    [[nodiscard]] static AnalyticsTracker& Instance();

    void TrackNameInputScreenShown();
    void TrackRateMeCLicked(std::string_view result);
    void TrackTrainingModeSelected(std::string_view modeName);
    void TrackTrainingUsed();
    void TrackTrainingHit();
    void TrackLevelStarted(int32_t levelId);
    void TrackLevelAborted(std::string_view reason);
    void TrackLevelFinished(const LevelFinished& level);
    void TrackMatchmakingStarted();
    void TrackMatchmakingFailed(int32_t time, std::string_view reason);
    void TrackMatchmakingSucceeded(int32_t time, std::string_view opponentCountry);

private:
    void Send(std::string_view eventName);

    int32_t m_lastMatchmakingTime = 0; // the last successful matchmaking's time; not stored
};

} // namespace Game
