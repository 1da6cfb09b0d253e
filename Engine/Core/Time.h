#pragma once
// Frame and physics time of the running world.

#include <cstdint>

namespace Engine
{

struct TimeState
{
    double time = 0.0;                 // game seconds at the start of this frame (scaled)
    double unscaledTime = 0.0;         // seconds at the start of this frame, unscaled
    double realtimeSinceStartup = 0.0; // real seconds since the world started, pauses included
    double fixedTime = 0.0;            // game seconds of the last fixed step
    float deltaTime = 0.0f;            // scaled, at most maximumDeltaTime; fixedDeltaTime inside a fixed step
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 0.333f; // caps the catch-up of fixed steps after a long frame
    float timeScale = 1.0f;
    int64_t frameCount = 0;
    int64_t fixedStepCount = 0;
    bool inFixedStep = false;
};

// Reads the time of the current world (inline: scripts ask for it every step).
class Time
{
public:
    [[nodiscard]] static float DeltaTime() noexcept { return State().deltaTime; }
    [[nodiscard]] static float UnscaledDeltaTime() noexcept { return State().unscaledDeltaTime; }
    [[nodiscard]] static float FixedDeltaTime() noexcept { return State().fixedDeltaTime; }
    [[nodiscard]] static float GameTime() noexcept { return static_cast<float>(State().time); }
    [[nodiscard]] static double GameTimePrecise() noexcept { return State().time; }
    [[nodiscard]] static float UnscaledTime() noexcept { return static_cast<float>(State().unscaledTime); }
    [[nodiscard]] static float RealtimeSinceStartup() noexcept
    {
        return static_cast<float>(State().realtimeSinceStartup);
    }
    [[nodiscard]] static double RealtimeSinceStartupPrecise() noexcept
    {
        return State().realtimeSinceStartup;
    }
    [[nodiscard]] static int64_t FrameCount() noexcept { return State().frameCount; }
    [[nodiscard]] static float TimeScale() noexcept { return State().timeScale; }
    static void SetTimeScale(float scale) noexcept;
    [[nodiscard]] static bool InFixedStep() noexcept { return State().inFixedStep; }

private:
    friend class World;
    [[nodiscard]] static const TimeState& State() noexcept { return *s_state; }
    static inline const TimeState s_none{};           // read while no world runs
    static inline const TimeState* s_state = &s_none; // the running world's, set by World
};

} // namespace Engine
