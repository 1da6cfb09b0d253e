#pragma once
// Added to the win conditions' object when the match ends. Its presence in the object tracker
// is what every match component asks to know whether the match is over.

#include "Engine/Core/Component.h"

namespace Game
{

class GameFinished final : public Engine::Component
{
public:
    bool localPlayerWon = false;

    void Awake() override;
};

// True once the match has ended (a GameFinished is tracked).
[[nodiscard]] bool IsMatchOver();

} // namespace Game
