/*
 * The constructor puts a fresh bus into the services before a derived fixture's constructor runs,
 * so derived fixtures can already create objects that look for it. The destructor resets the
 * global switches and empties the tracker and the services before the base class's destructor
 * runs.
 */
#pragma once
// A headless world with the game bus registered and the process-wide presentation state
// (flipped cameras, invisibility, the rig) reset around each test.

#include "Engine/Core/GameObject.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Renderer.h"
#include "Game/Presentation/CameraFlipper.h"
#include "Game/Presentation/GlobalCamera.h"
#include "Game/Presentation/InvisibleUI.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/ObjectTracker.h"
#include "GameModules/Frame/Services.h"
#include "tests/Support/TestWorld.h"

#include <memory>

namespace Testing
{

class PresentationTest : public WorldTest
{
protected:
    PresentationTest() : m_bus(std::make_shared<Game::DefaultEventBus>(true))
    {
        Game::Services::Set<Game::IEventBus>(m_bus);
        Game::GlobalCamera::SetInstance(nullptr);
    }
    ~PresentationTest() override
    {
        Engine::Renderer::SetInvertCulling(false);
        Game::InvisibleUI::SetInvisible(false);
        Game::GlobalCamera::SetInstance(nullptr);
        Game::ObjectTracker::Clear();
        Game::Services::Clear();
    }

    Engine::Camera& MakeCamera(const Engine::Vector3& position = {0.0f, 10.0f, -10.0f},
                               const Engine::Vector3& target = {0.0f, 0.0f, 0.0f})
    {
        Engine::GameObject& object = Engine::GameObject::Create("Camera");
        object.GetTransform().SetPosition(position);
        // The rotation comes from the direction to the target, so the two points must differ. The
        // defaults look along (0, -10, 10), which is 45 degrees down.
        object.GetTransform().SetRotation(Engine::LookRotation(target - position));
        return object.AddComponent<Engine::Camera>();
    }

    // Shared with the services, so it outlives their clearing.
    std::shared_ptr<Game::DefaultEventBus> m_bus;
};

} // namespace Testing
