#include "Game/Frame/ScreenOptions.h"

#include "Engine/Platform/Screen.h"
#include "Game/Ships/LobbySceneController.h"
#include "Game/Ships/ShipEditorSceneController.h"
#include "Game/Ships/ShipsRegistry.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Scenes/MessagePopupController.h"

namespace Game
{

Engine::SdlBackendOptions WindowOptionsFor(const ProgramOptions& options)
{
    Engine::SdlBackendOptions window;
    if (options.size)
    {
        window.width = options.size->width;
        window.height = options.size->height;
    }
    return window;
}

void ApplyHeadlessScreenSize(const ProgramOptions& options)
{
    if (options.size)
        Engine::Screen::SetSize(options.size->width, options.size->height);
}

FirstScene FirstScene::Open(const std::string& name)
{
    FirstScene first;
    first.m_name = name;
    if (name == ShipEditorSceneController::SCENE_NAME)
    {
        auto settings = std::make_shared<ShipEditorSceneSettings>();
        if (const std::shared_ptr<ShipsRegistry> registry = Services::GetShared<ShipsRegistry>())
        {
            settings->shipDef = registry->GetPlayerShip(0);
            settings->onExitCallback = [registry] { registry->CommitShipChanges(); };
        }
        first.m_refused =
            !Scenes::SwitchTo<ShipEditorSceneController, ShipEditorSceneSettings>(std::move(settings));
    }
    else if (name == MessagePopupController::SCENE_NAME)
    {
        auto message = std::make_shared<MessagePopupSettings>();
        message->message = SAMPLE_POPUP_MESSAGE;
        first.m_refused =
            !Scenes::SwitchTo<LobbySceneController, LobbySceneSettings>(
                std::make_shared<LobbySceneSettings>()) ||
            !Scenes::OpenPopup<MessagePopupController, MessagePopupSettings>(std::move(message));
    }
    else
        first.m_loading = Engine::SceneManager::Instance().LoadSceneAsync(name);
    return first;
}

bool FirstScene::Failed() const
{
    return m_refused || (m_loading && m_loading->IsFaulted());
}

bool FirstScene::IsOpen() const
{
    if (m_loading)
        return m_loading->IsCompleted() && !m_loading->IsFaulted();
    return Engine::SceneManager::Instance().GetSceneByName(m_name).IsValid();
}

} // namespace Game
