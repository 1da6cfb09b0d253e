#pragma once
// The game's event records: small values whose type alone selects the subscribers.

#include "Engine/Core/Object.h"

#include <cstdint>

namespace Engine
{
class Camera;
}

namespace Game
{

class Ship;
struct ServerTaskResult;

struct OnGameFinished
{
    bool localPlayerWon = false;
    int32_t winnerPlayerId = 0; // 1 the local player, 2 the bot
};

struct OnShipKilled
{
    Engine::Ref<Ship> killed;
    Engine::Ref<Ship> killer; // null when nobody is credited
};

struct OnNotEnoughEnergy
{
};

struct OnNewSessionStarted
{
};

struct OnApplicationPaused
{
};

} // namespace Game
