/*
 * Runs the game frame by frame: RunFrame polls the backend, ticks the world and presents. Run and
 * RunFrames only repeat it. A quit flag shared by the whole process, set by Quit() or a false
 * PollEvents, ends the loop, and the world is told of the quit once, by RunFrame or else by the
 * destructor.
 */
#include "Engine/Platform/Application.h"

namespace Engine
{
namespace
{
bool g_quitRequested = false;
}

Application::Application(std::unique_ptr<IPlatformBackend> backend)
    : m_backend(std::move(backend)), m_world(std::make_unique<World>())
{
    g_quitRequested = false;
}

Application::~Application()
{
    if (!m_quitNotified)
        m_world->NotifyApplicationQuit();
    // The world goes first, while the backend still exists.
    m_world.reset();
    m_backend.reset();
}

bool Application::RunFrame()
{
    if (!m_backend->PollEvents(*m_world))
        g_quitRequested = true;
    if (g_quitRequested)
    {
        if (!m_quitNotified)
        {
            m_quitNotified = true;
            m_world->NotifyApplicationQuit();
        }
        return false;
    }
    m_world->Tick(m_backend->FrameDelta());
    m_backend->Present();
    // Read again because Quit() may have been called during the tick; the world then hears of it
    // at the next RunFrame or in the destructor.
    return !g_quitRequested;
}

int64_t Application::RunFrames(int64_t frames)
{
    int64_t run = 0;
    while (run < frames)
    {
        ++run;
        if (!RunFrame())
            break;
    }
    return run;
}

void Application::Run(const std::function<bool()>& keepGoing)
{
    while (RunFrame())
        if (keepGoing && !keepGoing())
            break;
}

void Application::Quit()
{
    g_quitRequested = true;
}

bool Application::QuitRequested() const noexcept
{
    return g_quitRequested;
}

} // namespace Engine
