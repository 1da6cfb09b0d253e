#pragma once
// The outcome of a match as reported to others (analytics): the local player's point of view.

#include <cstdint>

namespace Game
{

enum class GameResultType : int32_t
{
    Victory = 0,
    Draw = 1,
    Defeat = 2,
};

struct GameResult
{
    GameResultType type = GameResultType::Draw;
    bool isFlawless = false;

    [[nodiscard]] bool hasWon() const noexcept { return type == GameResultType::Victory; }
};

} // namespace Game
