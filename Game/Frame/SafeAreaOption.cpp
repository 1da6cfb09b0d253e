/*
 * Passes the optional margins of the command line to the screen, then works out what the current
 * screen size leaves of them, to tell whether a warning is due.
 */
#include "Game/Frame/SafeAreaOption.h"

#include "Engine/Core/Log.h"
#include "Engine/Platform/Screen.h"

#include <fmt/format.h>

namespace Game
{

void ApplySafeAreaOption(const ProgramOptions& options)
{
    if (!options.safeArea)
        return;
    const auto& [left, top, right, bottom] = *options.safeArea;
    const Engine::ScreenMargins asked{left, top, right, bottom};
    // The screen is given the margins as asked; the clamped ones worked out below serve the
    // comparison and the message.
    Engine::Screen::SetSafeAreaMargins(asked);
    const int width = Engine::Screen::Width(), height = Engine::Screen::Height();
    const Engine::ScreenMargins used = Engine::Screen::ClampMargins(asked, width, height);
    if (used == asked)
        return;
    Engine::Log::Warning(
        fmt::format("--safe-area {},{},{},{} does not fit the {}x{} screen; the margins used are "
                    "{:.0f},{:.0f},{:.0f},{:.0f}",
                    left, top, right, bottom, width, height, used.left, used.top, used.right, used.bottom));
}

} // namespace Game
