#pragma once
// Stand-ins for the screens around the match until they exist: "StartupScene" moves on to
// "LobbyScene", and "LobbyScene" starts a match scene picked by the simulation tuning, so
// the game's road (start-up, lobby, match, restart, lobby) already runs end to end. Each is
// registered only when no real scene of that name is.

#include "Engine/Core/Component.h"

#include <string>

namespace Game
{

inline constexpr const char* STARTUP_SCENE_NAME = "StartupScene";
inline constexpr const char* LOBBY_SCENE_NAME = "LobbyScene";

// Loads another scene on its first frame.
class SceneForwarder final : public Engine::Component
{
public:
    // Empty: a match scene chosen from the tuning's weighted list.
    std::string nextScene;

    void Start() override;
};

// Registers the stand-ins unless real scenes of those names are registered.
void RegisterStartupScenePlaceholder();

// The name of a match scene drawn from the tuning's weights ("GameplayScene" as a fallback).
[[nodiscard]] std::string PickMatchScene();

} // namespace Game
