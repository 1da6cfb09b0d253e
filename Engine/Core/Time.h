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

// Reads the time of the current world.
class Time
{
public:
    [[nodiscard]] static float DeltaTime() noexcept;
    [[nodiscard]] static float UnscaledDeltaTime() noexcept;
    [[nodiscard]] static float FixedDeltaTime() noexcept;
    [[nodiscard]] static float GameTime() noexcept;
    [[nodiscard]] static double GameTimePrecise() noexcept;
    [[nodiscard]] static float UnscaledTime() noexcept;
    [[nodiscard]] static float RealtimeSinceStartup() noexcept;
    [[nodiscard]] static double RealtimeSinceStartupPrecise() noexcept;
    [[nodiscard]] static int64_t FrameCount() noexcept;
    [[nodiscard]] static float TimeScale() noexcept;
    static void SetTimeScale(float scale) noexcept;
    [[nodiscard]] static bool InFixedStep() noexcept;
};

} // namespace Engine
