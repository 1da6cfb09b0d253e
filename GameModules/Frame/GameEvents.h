#pragma once
// The game's event records: small values whose type alone selects the subscribers.

#include "Engine/Core/Object.h"

#include <cstdint>

namespace Game
{

class Ship;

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

// Records without fields carry no data: their type is the message.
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
