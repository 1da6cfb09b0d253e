/*
 * Keeps a running slot boundary in m_nextFrame and sleeps up to it through injected clock and
 * sleep functions.
 */
#include "Game/Frame/FramePacer.h"

#include <algorithm>
#include <thread>

namespace Game
{

FramePacer::FramePacer(int framesPerSecond)
    : FramePacer(
          framesPerSecond, [] { return Clock::now(); },
          [](Clock::time_point until) { std::this_thread::sleep_until(until); })
{
}

// Rates below 1 count as 1, which also keeps the division away from zero.
FramePacer::FramePacer(int framesPerSecond, NowFunction now, SleepFunction sleepUntil)
    : m_period(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(1.0 / static_cast<double>(std::max(framesPerSecond, 1))))),
      m_now(std::move(now)), m_sleepUntil(std::move(sleepUntil))
{
}

void FramePacer::EndFrame()
{
    const Clock::time_point now = m_now();
    if (m_nextFrame == Clock::time_point{})
        m_nextFrame = now;
    // Adding to the old boundary, not to now, keeps late wake-ups from accumulating.
    m_nextFrame += m_period;
    if (m_nextFrame <= now)
    {
        m_nextFrame = now;
        return;
    }
    m_sleepUntil(m_nextFrame);
}

} // namespace Game
