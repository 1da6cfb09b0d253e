#pragma once
// The program's screen options: the window (and screenshot) size from --size WxH, and the
// first scene, which for the screens that need a caller's settings is opened the way the game
// would open it: "ShipEditorScene" on the player's first ship with the lobby behind it,
// "MessagePopup" over the lobby with a sample message.

#include "Engine/Async/Task.h"
#include "Engine/Platform/SdlBackend.h"
#include "Engine/Scenes/SceneManager.h"
#include "Game/Frame/CommandLine.h"

#include <optional>
#include <string>

namespace Game
{

// The message the popup shows when it is the first scene (a translation identifier).
inline constexpr const char* SAMPLE_POPUP_MESSAGE = "QX_LEADERBOARD_ERROR";

// The window to open: --size when given.
[[nodiscard]] Engine::SdlBackendOptions WindowOptionsFor(const ProgramOptions& options);
// Headless runs lay out for --size too (no window tells them otherwise).
void ApplyHeadlessScreenSize(const ProgramOptions& options);

class FirstScene
{
public:
    // Requests `name` as the first scene; loading starts on the next frame. With a screenshot
    // due at `screenshotAt` seconds, the editor's picture shows a fitted part being dragged
    // off the ship (picked up half a second before), on a copy of the ship: the stored fleet
    // stays as it was.
    [[nodiscard]] static FirstScene Open(const std::string& name,
                                         std::optional<double> screenshotAt = std::nullopt);

    // True once it is clear that the scene will not come up (unknown name, refused request).
    [[nodiscard]] bool Failed() const;
    // True once the scene is open.
    [[nodiscard]] bool IsOpen() const;

private:
    std::string m_name;
    std::optional<Engine::Task<Engine::Scene>> m_loading; // when loaded directly
    bool m_refused = false;
};

} // namespace Game
