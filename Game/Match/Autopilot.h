#pragma once
// Plays the local side with scripted pointer input, as a player would: picks an affordable
// docked ship, presses it at its screen position, drags to a clear point of the player zone
// and releases. Every step goes through the platform's pointer input and the interface
// event system; the autopilot never calls the launcher itself.

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Random.h"
#include "Engine/Platform/Input.h"

#include <functional>

namespace Game
{

class ShipDock;
class PlayerEnergy;
class ShipSpawnerZone;
struct ShipsConfig;

class Autopilot final : public Engine::Component
{
public:
    using PointerSink = std::function<void(const Engine::PointerEvent&)>;

    Engine::Ref<ShipDock> dock;
    Engine::Ref<PlayerEnergy> energy;
    Engine::Ref<ShipSpawnerZone> zone;
    float noSpawnRadius = 0.5f;  // keeps releases clear of sailing ships
    float thinkingTime = 0.6f;   // seconds between launches
    int dragFrames = 6;          // moves between the press and the release
    float reserve = 0.0f;        // energy kept beyond the cost before launching
    float aimAtBombShare = 0.5f; // launches placed in line with the bomb

    // Where the scripted events go (the headless backend's queue, delivered next frame).
    void SetPointerSink(PointerSink sink) { m_sink = std::move(sink); }
    void Seed(uint64_t seed) noexcept { m_random.Seed(seed); }

    [[nodiscard]] int Presses() const noexcept { return m_presses; }

    void Update() override;

private:
    bool PlanLaunch();
    void Send(Engine::PointerPhase phase, const Engine::Vector2& position);

    PointerSink m_sink;
    Engine::RandomGenerator m_random{7}; // its own stream: the match's draws stay untouched
    Engine::Vector2 m_from{0.0f};
    Engine::Vector2 m_to{0.0f};
    float m_wait = 1.0f; // seconds until the next plan
    int m_step = -1;     // -1 idle; 0 .. dragFrames + 1 while a gesture runs
    int m_presses = 0;
};

} // namespace Game
