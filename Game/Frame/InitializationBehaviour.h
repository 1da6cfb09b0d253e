#pragma once
// The short-lived start-up object "InitializationBehaviour": half a second after launch it
// asks for tracking authorization, then starts analytics, then destroys itself. A failure
// ends the routine, is logged, and leaves the object in place.

#include "Engine/Async/Task.h"
#include "Engine/Core/Component.h"

#include <functional>

namespace Game
{

class InitializationBehaviour final : public Engine::Component
{
public:
    static constexpr int START_DELAY_MILLISECONDS = 500;

    // What the routine awaits after the delay, in this order. The consent and analytics
    // modules install theirs when they exist; an empty step is skipped.
    struct Steps
    {
        std::function<Engine::Task<void>()> requestTrackingAuthorization;
        std::function<Engine::Task<void>()> initializeAnalytics; // with no custom user id
    };
    [[nodiscard]] static Steps& StartupSteps() noexcept;

    void Start() override;

    [[nodiscard]] const Engine::Task<void>& Routine() const noexcept { return m_routine; }

private:
    Engine::Task<void> Run();

    Engine::Task<void> m_routine;
};

} // namespace Game
