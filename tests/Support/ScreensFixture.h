#pragma once
// A headless game started the way the program starts it, in a data folder of its own, with
// helpers that play the screens as a player does: taps and drags through the pointer input
// and the interface event system, at the screen points where the camera shows things.

#include "Engine/Core/World.h"
#include "Engine/Platform/DataFolder.h"
#include "Engine/Platform/Screen.h"
#include "Engine/Render/Camera.h"
#include "Engine/Scenes/SceneManager.h"
#include "Engine/UI/RectTransform.h"
#include "Game/Frame/Preloading.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Scenes/PinkTransitionController.h"
#include "tests/Support/FileFaults.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Testing
{

class ScreensTest : public WorldTest
{
protected:
    ScreensTest()
    {
        Engine::DataFolder::SetRoot(m_folder.Path());
        Engine::Screen::SetSize(1280, 720);
        Game::Preloading::BeforeSceneLoad();
    }
    ~ScreensTest() override
    {
        Game::Services::Clear();
        Engine::Screen::SetSize(1280, 720);
        Engine::DataFolder::SetRoot(TestDataRoot());
    }

    // Runs frames until `done` holds; false after `maxFrames`.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 400)
    {
        for (int i = 0; i < maxFrames; ++i)
        {
            if (done())
                return true;
            RunFrames(1);
        }
        return done();
    }

    template <class T> T* Find() { return World().FindObjectOfType<T>(); }

    // The scene is active and no transition cover is left.
    template <class Controller> bool IsShown()
    {
        Controller* controller = Find<Controller>();
        return controller && controller->GetGameObject().SceneId() == World().ActiveSceneId() &&
               !Find<Game::PinkTransitionController>();
    }

    std::string ActiveScene() { return Engine::SceneManager::Instance().GetActiveScene().Name(); }

    // Where the main camera shows a world point, screen pixels from the bottom left.
    static Engine::Vector2 ScreenPoint(const Engine::Vector3& world)
    {
        const Engine::Vector3 p = Engine::Camera::Main()->WorldToScreenPoint(world);
        return {p.x, p.y};
    }

    static Engine::Vector2 CentreOf(const char* elementName)
    {
        Engine::GameObject* object = Engine::World::Current().Find(elementName);
        EXPECT_NE(object, nullptr) << elementName;
        const Engine::Rect r =
            object ? object->GetComponent<Engine::RectTransform>()->ScreenRect() : Engine::Rect{};
        return {r.x + 0.5f * r.width, r.y + 0.5f * r.height};
    }

    void Pointer(Engine::PointerPhase phase, Engine::Vector2 at)
    {
        Backend().QueuePointer({0, phase, at});
        RunFrames(1);
    }

    // Down and up on the same spot: a tap (and a click on an interface element).
    void Tap(Engine::Vector2 at)
    {
        Pointer(Engine::PointerPhase::Down, at);
        Pointer(Engine::PointerPhase::Up, at);
    }

    void TapElement(const char* elementName) { Tap(CentreOf(elementName)); }

    // Press at `from`, move in `steps` frames to `to`, release there.
    void Drag(Engine::Vector2 from, Engine::Vector2 to, int steps = 6)
    {
        Pointer(Engine::PointerPhase::Down, from);
        for (int i = 1; i <= steps; ++i)
            Pointer(Engine::PointerPhase::Move,
                    from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        Pointer(Engine::PointerPhase::Up, to);
    }

    // Opens `scene` as the program's first scene would be and waits until it shows.
    template <class Controller> void OpenFirst(const char* scene)
    {
        [[maybe_unused]] auto load = Engine::SceneManager::Instance().LoadSceneAsync(scene);
        ASSERT_TRUE(RunUntil([this] { return IsShown<Controller>(); })) << scene;
    }

    ScopedTempFolder m_folder;
};

} // namespace Testing
