#pragma once
// The platform without a window: a fixed frame time, scripted pause and resume, scripted
// pointer input delivered through the same input path a player uses, silent audio.

#include "Engine/Platform/Input.h"
#include "Engine/Platform/PlatformBackend.h"

#include <cstdint>
#include <vector>

namespace Engine
{

class HeadlessBackend final : public IPlatformBackend
{
public:
    explicit HeadlessBackend(double frameSeconds = 0.02) : m_frameSeconds(frameSeconds) {}

    bool PollEvents(World& world) override;
    [[nodiscard]] double FrameDelta() override { return m_frameSeconds; }
    void SetFrameSeconds(double seconds) noexcept { m_frameSeconds = seconds; }

    // Delivered at the start of the next frame. A pause can say how long the application
    // stays away in real time (the world's real clock jumps by that much on resume).
    void QueuePause(bool paused, double secondsAway = 0.0);
    void QueuePointer(const PointerEvent& event);
    void QueueKey(const KeyEvent& event);
    void RequestQuit() noexcept { m_quit = true; }

private:
    struct PauseEvent
    {
        bool paused;
        double secondsAway;
    };
    double m_frameSeconds;
    std::vector<PauseEvent> m_pauses;
    std::vector<PointerEvent> m_pointers;
    std::vector<KeyEvent> m_keys;
    bool m_quit = false;
};

} // namespace Engine
