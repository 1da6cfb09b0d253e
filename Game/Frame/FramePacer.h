#pragma once
// Keeps a window's frame loop at most at a given rate by sleeping out what is left of each
// frame. Without it a window whose driver has no vsync (software GL) renders as fast as it
// can and keeps every core busy.

#include <chrono>
#include <functional>

namespace Game
{

inline constexpr int DEFAULT_FRAMES_PER_SECOND = 60; // --fps when not given

class FramePacer
{
public:
    using Clock = std::chrono::steady_clock;
    using NowFunction = std::function<Clock::time_point()>;
    using SleepFunction = std::function<void(Clock::time_point)>; // sleeps until the given time

    // The real clock and sleep.
    explicit FramePacer(int framesPerSecond);
    // Tests hand in their own clock and sleep.
    FramePacer(int framesPerSecond, NowFunction now, SleepFunction sleepUntil);

    // Call once after each frame: sleeps until the frame's slot is over. A frame that ran
    // over its slot starts the schedule afresh, so slow frames are not followed by a burst.
    void EndFrame();

    [[nodiscard]] Clock::duration Period() const noexcept { return m_period; }

private:
    Clock::duration m_period;
    NowFunction m_now;
    SleepFunction m_sleepUntil;
    Clock::time_point m_nextFrame{}; // when the next frame may start; epoch before the first
};

} // namespace Game
