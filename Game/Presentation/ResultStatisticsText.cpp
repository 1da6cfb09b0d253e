/*
 * Turns the match's figures into localization variables and then has up to three labels localized,
 * whenever the component is enabled. Without statistics the labels stay untouched, and an unset
 * label is skipped.
 */
#include "Game/Presentation/ResultStatisticsText.h"

#include "Engine/UI/Text.h"
#include "Game/Match/MatchStatistics.h"
#include "Game/Match/PlayerId.h"
#include "Game/Presentation/LocalizedLabel.h"
#include "Game/Presentation/MatchTexts.h"
#include "TarnModules/Localization/Localization.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace Game
{

std::string ResultStatisticsText::FormatTime(float seconds)
{
    // Negative times become "0:00" and fractions are dropped: 125.9 gives 125, then 2 minutes and
    // 5 padded seconds, "2:05". Minutes are not carried into hours, so 3600 reads "60:00".
    const int whole = static_cast<int>(std::floor(std::max(0.0f, seconds)));
    return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

void ResultStatisticsText::Refresh()
{
    using TarnModules::Localization::Localization;
    const MatchStatistics* stats = statistics.Get();
    if (!stats)
        return;
    // The numbers are variables of the translations, so each language places them itself.
    Localization::SetVariable("match_time", FormatTime(stats->MatchSeconds()));
    Localization::SetVariable("you_launched", std::to_string(stats->Of(PlayerId::LocalPlayer).launched));
    Localization::SetVariable("you_sunk", std::to_string(stats->Of(PlayerId::LocalPlayer).sunk));
    Localization::SetVariable("bot_launched", std::to_string(stats->Of(PlayerId::Bot).launched));
    Localization::SetVariable("bot_sunk", std::to_string(stats->Of(PlayerId::Bot).sunk));
    // The variables are set before the labels are localized, so the first text produced can
    // already use this match's numbers.
    if (Engine::Text* text = timeText.Get())
        Localize(*text, MatchTexts::MATCH_TIME);
    if (Engine::Text* text = playerText.Get())
        Localize(*text, MatchTexts::YOU_LINE);
    if (Engine::Text* text = botText.Get())
        Localize(*text, MatchTexts::BOT_LINE);
}

void ResultStatisticsText::OnEnable()
{
    Refresh();
}

} // namespace Game
