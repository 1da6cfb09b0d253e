#pragma once
// Turns the application's pause and resume into game events: OnApplicationPaused whenever
// it goes to the background, OnNewSessionStarted at launch and after a long absence.

#include "Engine/Core/Component.h"

namespace Game
{

// Lives on the kept scene object "SessionTracker"; one for the whole run.
class SessionTrackerHelper final : public Engine::Component
{
public:
    // A resume more than this many real seconds after the pause starts a new session.
    static constexpr float SESSION_TIMEOUT_SECONDS = 300.0f;

    // Records the current real time and posts OnNewSessionStarted.
    void OnSessionStarted();

    void Awake() override;
    void OnApplicationPause(bool paused) override;
    // Quitting leaves the foreground for good: stores get their last chance to save.
    void OnApplicationQuit() override;

    [[nodiscard]] bool IsApplicationPaused() const noexcept { return m_isApplicationPaused; }
    [[nodiscard]] float LastAppPauseTime() const noexcept { return m_lastAppPauseTime; }

private:
    bool m_isApplicationPaused = false; // as last reported by the platform
    float m_lastAppPauseTime = 0.0f;    // real seconds since start of the last session start or pause
};

// The service; creating it makes the helper once (a second tracker shares it).
class SessionTracker
{
public:
    SessionTracker();

    // The shared helper, or null when its object is gone.
    [[nodiscard]] static SessionTrackerHelper* Helper() noexcept;

private:
    static Engine::Ref<SessionTrackerHelper> m_helper;
};

} // namespace Game
