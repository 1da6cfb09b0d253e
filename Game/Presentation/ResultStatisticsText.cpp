#include "Game/Presentation/ResultStatisticsText.h"

#include "Engine/UI/Text.h"
#include "Game/Match/MatchStatistics.h"
#include "Game/Match/PlayerId.h"
#include "Game/Presentation/MatchTexts.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Game
{

std::string ResultStatisticsText::FormatTime(float seconds)
{
    const int whole = static_cast<int>(std::floor(std::max(0.0f, seconds)));
    return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

void ResultStatisticsText::Refresh()
{
    const MatchStatistics* stats = statistics.Get();
    if (!stats)
        return;
    if (timeText)
        timeText->SetText(
            fmt::format(fmt::runtime(MatchTexts::MATCH_TIME), FormatTime(stats->MatchSeconds())));
    const auto line = [stats](const char* format, int32_t side)
    { return fmt::format(fmt::runtime(format), stats->Of(side).launched, stats->Of(side).sunk); };
    if (playerText)
        playerText->SetText(line(MatchTexts::YOU_LINE, PlayerId::LocalPlayer));
    if (botText)
        botText->SetText(line(MatchTexts::BOT_LINE, PlayerId::Bot));
}

void ResultStatisticsText::OnEnable()
{
    Refresh();
}

} // namespace Game
