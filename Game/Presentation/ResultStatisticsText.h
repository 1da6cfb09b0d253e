#pragma once
// The result panel's lines about the match: its time and each side's ships launched and
// sunk, written when the panel appears.

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"

#include <string>

namespace Engine
{
class Text;
}

namespace Game
{

class MatchStatistics;

class ResultStatisticsText final : public Engine::Component
{
public:
    Engine::Ref<MatchStatistics> statistics;
    Engine::Ref<Engine::Text> timeText;
    Engine::Ref<Engine::Text> playerText;
    Engine::Ref<Engine::Text> botText;

    // "m:ss" of a match time in seconds (whole seconds, cut down).
    [[nodiscard]] static std::string FormatTime(float seconds);

    // Writes the lines from the statistics now.
    void Refresh();

    // The panel is shown at the end of the match: the lines are written then.
    void OnEnable() override;
};

} // namespace Game
