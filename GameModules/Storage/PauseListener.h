#pragma once
// Forwards the engine's notification that the application goes to the background (not the
// return) to a callback: how the application-wide store saves itself.

#include "Engine/Core/Component.h"

#include <functional>

namespace Game
{

class PauseListener final : public Engine::Component
{
public:
    void SetOnPaused(std::function<void()> onPaused) { m_onPaused = std::move(onPaused); }
    void OnApplicationPause(bool paused) override;
    // Quitting is the last time the application leaves the foreground.
    void OnApplicationQuit() override;

private:
    std::function<void()> m_onPaused;
};

} // namespace Game
