#pragma once
// The screens around the match, as scenes: "StartupScene", "LobbyScene", "ShipEditorScene",
// "NameInputScene" and "MessagePopup", and the templates they use (the transition cover, the
// editor's attachment button and effects). Each Build function fills the scene being loaded
// and answers what tests and the headless road look up.

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Layers.h"
#include "Engine/Render/Camera.h"
#include "Engine/UI/Button.h"

#include <string>

namespace Engine
{
class InputField;
class Text;
} // namespace Engine

namespace Game
{
class LobbySceneController;
class MessagePopupController;
class NameInputSceneController;
class ShipEditorDragAndDrop;
class ShipEditorEnergyIndicator;
class ShipEditorSceneController;
class ShipSelector;
class ShipDock;
} // namespace Game

namespace Game::ScreenScenes
{

// The physics layer of the editor's attachment buttons (the pointer ray's only target there).
inline constexpr int SELECTABLE_ATTACHMENT_LAYER = 13;
inline constexpr const char* SELECTABLE_ATTACHMENT_LAYER_NAME = "SelectableAttachment";
inline constexpr const char* ATTACHMENT_BUTTON = "Screens/Editor/AttachmentButton";

// Names of the interface elements other code presses (the headless road, tests).
inline constexpr const char* PLAY_BUTTON = "PlayButton";
inline constexpr const char* BACK_BUTTON = "BackButton";
inline constexpr const char* CONFIRM_BUTTON = "ConfirmButton";
inline constexpr const char* CLOSE_BUTTON = "CloseButton";
inline constexpr const char* NAME_FIELD = "NameField";

struct LobbyObjects
{
    Engine::Ref<Engine::Camera> camera;
    Engine::Ref<LobbySceneController> controller;
    Engine::Ref<ShipDock> dock;
    Engine::Ref<ShipSelector> selector;
    Engine::Ref<Engine::Button> playButton;
};

struct EditorObjects
{
    Engine::Ref<Engine::Camera> camera;
    Engine::Ref<ShipEditorSceneController> controller;
    Engine::Ref<ShipEditorDragAndDrop> dragAndDrop;
    Engine::Ref<ShipEditorEnergyIndicator> energyIndicator;
    Engine::Ref<Engine::Text> energyText;
    Engine::Ref<Engine::Transform> buttonRow;
    Engine::Ref<Engine::Button> backButton;
};

struct NameInputObjects
{
    Engine::Ref<NameInputSceneController> controller;
    Engine::Ref<Engine::InputField> field;
    Engine::Ref<Engine::Button> confirmButton;
};

struct MessagePopupObjects
{
    Engine::Ref<MessagePopupController> controller;
    Engine::Ref<Engine::Text> message;
    Engine::Ref<Engine::Button> closeButton;
};

void BuildStartup();
LobbyObjects BuildLobby();
EditorObjects BuildEditor();
NameInputObjects BuildNameInput();
MessagePopupObjects BuildMessagePopup();

// Registers the five scenes, the layer and the templates; safe to call again.
void RegisterContent();

} // namespace Game::ScreenScenes
