#include "Engine/Core/Time.h"

#include "Engine/Core/World.h"

namespace Engine
{
namespace
{
const TimeState& State()
{
    static const TimeState none;
    const World* world = World::TryCurrent();
    return world ? world->GetTime() : none;
}
} // namespace

float Time::DeltaTime() noexcept
{
    return State().deltaTime;
}
float Time::UnscaledDeltaTime() noexcept
{
    return State().unscaledDeltaTime;
}
float Time::FixedDeltaTime() noexcept
{
    return State().fixedDeltaTime;
}
float Time::GameTime() noexcept
{
    return static_cast<float>(State().time);
}
double Time::GameTimePrecise() noexcept
{
    return State().time;
}
float Time::UnscaledTime() noexcept
{
    return static_cast<float>(State().unscaledTime);
}
float Time::RealtimeSinceStartup() noexcept
{
    return static_cast<float>(State().realtimeSinceStartup);
}
double Time::RealtimeSinceStartupPrecise() noexcept
{
    return State().realtimeSinceStartup;
}
int64_t Time::FrameCount() noexcept
{
    return State().frameCount;
}
float Time::TimeScale() noexcept
{
    return State().timeScale;
}
void Time::SetTimeScale(float scale) noexcept
{
    if (World* world = World::TryCurrent())
        world->MutableTime().timeScale = scale < 0.0f ? 0.0f : scale;
}
bool Time::InFixedStep() noexcept
{
    return State().inFixedStep;
}

} // namespace Engine
