#pragma once
// What the result panel tells of a match: how long it ran and how many ships each side
// launched and lost. A ship counts as launched the first frame it sails (docked ships and
// the drag preview are passive), as sunk when it dies sailing; the docked ships that sink at
// the end are neither. The clock stops when the match ends.

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "GameModules/Frame/EventBus.h"

#include <cstdint>
#include <vector>

namespace Game
{

class Ship;

class MatchStatistics final : public Engine::Component
{
public:
    struct Side
    {
        int launched = 0;
        int sunk = 0;
    };

    [[nodiscard]] float MatchSeconds() const noexcept { return m_seconds; }
    [[nodiscard]] bool IsFinished() const noexcept { return m_finished; }
    // The local player's (1) or the bot's (2) counts; any other side answers zeros.
    [[nodiscard]] const Side& Of(int32_t side) const noexcept;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // Counts `ship` as launched by its side unless it already is.
    void Launched(Ship& ship);
    [[nodiscard]] bool IsCounted(const Ship& ship) const noexcept;
    [[nodiscard]] Side* Mutable(int32_t side) noexcept;

    // Instance ids (never reused) of every ship counted, alive or not, in ascending order:
    // each frame asks about every ship, so the answer is a binary search.
    std::vector<uint64_t> m_launched;
    Side m_player;
    Side m_bot;
    Side m_none;
    float m_seconds = 0.0f;
    bool m_finished = false;
    Subscriptions m_subscriptions;
};

} // namespace Game
