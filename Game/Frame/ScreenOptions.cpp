/*
 * Turns the size option into a window or headless screen size, and opens the scene the program
 * starts with. The ship editor and the message popup are requested through Scenes with settings
 * built here, which leaves only a refused flag; other names are loaded by the scene manager, which
 * leaves a task. Failed and IsOpen answer from that flag, that task or the scene manager. For a
 * screenshot, Open also adds a listener that puts a ScreenshotDrag into the loaded editor scene,
 * where it feeds pointer events to the editor's drag handler.
 */
#include "Game/Frame/ScreenOptions.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/Screen.h"
#include "Engine/Render/Camera.h"
#include "Engine/UI/PointerEvents.h"
#include "Game/Match/Ship.h"
#include "Game/Ships/LobbySceneController.h"
#include "Game/Ships/ShipEditorDragAndDrop.h"
#include "Game/Ships/ShipEditorSceneController.h"
#include "Game/Ships/ShipsRegistry.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Scenes/MessagePopupController.h"

#include <algorithm>

namespace Game
{
namespace
{

// Stages the editor's screenshot: picks up the last fitted part and carries it halfway to the
// button row, as a finger would, so that the picture shows the preview and its marker.
class ScreenshotDrag final : public Engine::Component
{
public:
    double startTime = 0.0; // game seconds
    static constexpr int DRAG_FRAMES = 10;

    // Sends one pointer event per frame: the press at frame 0, then drags at frames 1 to
    // DRAG_FRAMES. No release is sent, so the gesture is still open when the picture is taken.
    void Update() override
    {
        if (m_frame > DRAG_FRAMES || Engine::Time::GameTimePrecise() < startTime)
            return;
        auto* editor = Engine::World::Current().FindObjectOfType<ShipEditorSceneController>();
        Engine::Camera* camera = Engine::Camera::Main();
        // Frames in which a piece is missing are not counted, so the gesture starts late instead
        // of losing steps.
        if (!editor || !editor->m_ship || !editor->m_dragAndDrop || !camera ||
            !editor->m_selectableAttachmentContainer)
            return;
        if (m_frame == 0 && !Aim(*editor, *camera))
        {
            // With nothing to pick up, the counter is put past its end, which makes the later
            // updates return at once.
            m_frame = DRAG_FRAMES + 1;
            return;
        }
        Engine::PointerEventData data;
        // Frame 5 of 10 gives 0.5, the midpoint, and frame 10 lands on m_to. Without the cast the
        // integer division would give 0 until the last frame.
        data.position = m_from + (m_to - m_from) * (static_cast<float>(m_frame) / DRAG_FRAMES);
        if (m_frame == 0)
            editor->m_dragAndDrop->OnPointerDown(data);
        else
            editor->m_dragAndDrop->OnDrag(data);
        ++m_frame;
    }

private:
    // Sets both ends of the drag in screen coordinates. Returns false and leaves them as they were
    // when no part is fitted or the last part's slot is not one of the ship's.
    bool Aim(ShipEditorSceneController& editor, Engine::Camera& camera)
    {
        const auto& fitted = editor.settings().shipDef->attachments;
        const auto& slots = editor.m_ship->AttachmentSlots();
        if (fitted.empty() || fitted.back().slotId < 0 ||
            static_cast<size_t>(fitted.back().slotId) >= slots.size())
            return false;
        const Engine::Vector3 slot = slots[static_cast<size_t>(fitted.back().slotId)]->Position();
        const Engine::Vector3 row = editor.m_selectableAttachmentContainer->Position();
        const Engine::Vector3 from = camera.WorldToScreenPoint(slot);
        // The halfway point is taken in the world and then projected, so under perspective it need
        // not be the middle of the line on the screen.
        const Engine::Vector3 to = camera.WorldToScreenPoint(0.5f * (slot + row));
        m_from = {from.x, from.y};
        m_to = {to.x, to.y};
        return true;
    }

    Engine::Vector2 m_from{0.0f};
    Engine::Vector2 m_to{0.0f};
    int m_frame = 0;
};

} // namespace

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

FirstScene FirstScene::Open(const std::string& name, std::optional<double> screenshotAt)
{
    FirstScene first;
    first.m_name = name;
    if (name == ShipEditorSceneController::SCENE_NAME)
    {
        auto settings = std::make_shared<ShipEditorSceneSettings>();
        if (const std::shared_ptr<ShipsRegistry> registry = Services::GetShared<ShipsRegistry>())
        {
            settings->shipDef = registry->GetPlayerShip(0);
            // The callback shares ownership of the registry, which therefore still exists when the
            // editor is left.
            settings->onExitCallback = [registry] { registry->CommitShipChanges(); };
            // The staged drag of a screenshot edits a copy: a picture must not change the fleet.
            if (screenshotAt)
            {
                settings->shipDef = std::make_shared<ShipDef>(*settings->shipDef);
                settings->onExitCallback = nullptr;
            }
        }
        first.m_refused =
            !Scenes::SwitchTo<ShipEditorSceneController, ShipEditorSceneSettings>(std::move(settings));
        // The listener needs its own id to remove itself, but the id is known only after
        // AddLoadedListener returns, so both share an int that is filled in then. The start is
        // never negative: a shot at 3.0 seconds starts the drag at 2.5, one at 0.2 starts it at 0.
        if (screenshotAt)
        {
            // Staged inside the editor's scene once it has loaded (objects made before the first
            // frame would wait for it to start).
            auto listener = std::make_shared<int>(0);
            *listener = Engine::SceneManager::Instance().AddLoadedListener(
                [listener, start = std::max(0.0, *screenshotAt - 0.5)](Engine::Scene scene,
                                                                       Engine::LoadSceneMode)
                {
                    // The load of another scene leaves the listener waiting.
                    if (scene.Name() != ShipEditorSceneController::SCENE_NAME)
                        return;
                    Engine::GameObject::Create("ScreenshotDrag").AddComponent<ScreenshotDrag>().startTime =
                        start;
                    // One staging is enough; a later load of the editor gets no second drag.
                    Engine::SceneManager::Instance().RemoveListener(*listener);
                });
        }
    }
    else if (name == MessagePopupController::SCENE_NAME)
    {
        auto message = std::make_shared<MessagePopupSettings>();
        message->message = SAMPLE_POPUP_MESSAGE;
        // The popup is requested only if the lobby was accepted, and a refusal of either one marks
        // the start as failed.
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
    // Only a directly loaded scene has a task. For the others the scene manager is asked whether
    // it has a scene of that name.
    if (m_loading)
        return m_loading->IsCompleted() && !m_loading->IsFaulted();
    return Engine::SceneManager::Instance().GetSceneByName(m_name).IsValid();
}

} // namespace Game
