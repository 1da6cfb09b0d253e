#pragma once
// Counts every finished match in the weekly statistics and, when the backend can take it (an
// address is set and the player is registered or has a name to register with), reports it.
// A match that nobody won has no place on the board. Lives for one run of the program.

#include "GameModules/Frame/EventBus.h"

namespace Game
{

class MatchResultRecorder
{
public:
    // Subscribes to OnGameFinished on the game bus registered by start-up.
    MatchResultRecorder();
    ~MatchResultRecorder();
    MatchResultRecorder(const MatchResultRecorder&) = delete;
    MatchResultRecorder& operator=(const MatchResultRecorder&) = delete;

    // True when a finished game would be sent to the backend now.
    [[nodiscard]] static bool CanReport();

private:
    SubscriptionPtr m_subscription;
};

} // namespace Game
