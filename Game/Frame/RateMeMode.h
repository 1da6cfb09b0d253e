#pragma once
// --rate-me: the rate-me flow over the lobby, so that it can be seen and played (no screen of
// the game opens it). The flow is asked for as a screen would ask; when the rule's condition
// does not hold yet it is shown anyway for this run, and the answers are stored as usual.

#include "Engine/Async/Task.h"

#include <ostream>

namespace Game
{

class RateMeMode
{
public:
    // The scene the flow shows over.
    [[nodiscard]] static const char* FirstScene() noexcept;
    // Waits for the lobby, runs the flow and says what happened; the stream must outlive it.
    [[nodiscard]] static Engine::Task<> Run(std::ostream& out);
};

} // namespace Game
