#pragma once
// The application loop: initialise, then frame after frame (platform events, the world's
// frame, present), then shut down.

#include "Engine/Core/World.h"
#include "Engine/Platform/PlatformBackend.h"

#include <functional>
#include <memory>

namespace Engine
{

class Application
{
public:
    explicit Application(std::unique_ptr<IPlatformBackend> backend);
    ~Application();

    [[nodiscard]] World& GetWorld() noexcept { return *m_world; }
    [[nodiscard]] IPlatformBackend& Backend() noexcept { return *m_backend; }

    // One frame. Answers false once the game should stop.
    bool RunFrame();
    // `frames` frames, or until quit. Answers the number run.
    int64_t RunFrames(int64_t frames);
    // Until quit, or until `keepGoing` answers false.
    void Run(const std::function<bool()>& keepGoing = {});
    // Asked from game code; the loop ends after this frame.
    static void Quit();
    [[nodiscard]] bool QuitRequested() const noexcept;

private:
    std::unique_ptr<IPlatformBackend> m_backend;
    std::unique_ptr<World> m_world;
    bool m_quitNotified = false;
};

} // namespace Engine
