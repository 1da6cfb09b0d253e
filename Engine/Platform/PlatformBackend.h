#pragma once
// What the application loop needs from a platform: events, frame time, presenting.

#include <memory>

namespace Engine
{

class World;

class IPlatformBackend
{
public:
    virtual ~IPlatformBackend() = default;
    // Delivers this frame's platform events to the world (pause, resume, input). Answers
    // false when the platform asks the game to quit.
    virtual bool PollEvents(World& world) = 0;
    // Real seconds since the previous frame.
    [[nodiscard]] virtual double FrameDelta() = 0;
    // Shows the finished frame (a no-op without a window).
    virtual void Present() {}
    [[nodiscard]] virtual bool HasDisplay() const { return false; }
};

} // namespace Engine
