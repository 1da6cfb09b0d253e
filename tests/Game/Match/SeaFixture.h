#pragma once
// A small sea scene for the tests of the bodies on the sea: the game's layers, the hull and
// attachment templates, a game event bus that records OnShipKilled, and builders of ships
// and of bare floating bodies.

#include "Engine/Core/World.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scenes/Templates.h"
#include "Game/Content/ShipTemplates.h"
#include "Game/Match/CustomGravity.h"
#include "Game/Match/FloatingObject.h"
#include "Game/Match/GameLayers.h"
#include "Game/Match/Health.h"
#include "Game/Match/Passive.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/Ship.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/Services.h"
#include "tests/Support/TestWorld.h"

#include <memory>
#include <vector>

namespace Testing
{

class SeaTest : public WorldTest
{
protected:
    SeaTest()
    {
        Game::RegisterGameLayers();
        Game::ShipTemplates::Register(m_sea);
        m_bus = std::make_shared<Game::DefaultEventBus>();
        Game::Services::Set<Game::IEventBus>(m_bus);
        m_subscription =
            m_bus->Subscribe<Game::OnShipKilled>([this](const Game::OnShipKilled& e) { kills.push_back(e); });
    }
    ~SeaTest() override
    {
        m_subscription->Unsubscribe();
        Game::Services::Set<Game::IEventBus>(nullptr);
    }

    // A ship from a hull template, active and on the given side.
    Game::Ship& SpawnShip(const Engine::Vector3& position, int32_t side = Game::PlayerId::LocalPlayer,
                          const char* hull = Game::ShipTemplates::SKIFF,
                          const Engine::Quaternion& rotation = Engine::IdentityRotation)
    {
        Engine::GameObject& root = Engine::Instantiate(Engine::Templates::Load(hull), position, rotation);
        root.GetComponent<Game::PlayerId>()->Id = side;
        return *root.GetComponent<Game::Ship>();
    }

    // A unit sphere with its own gravity and buoyancy at its centre, no drag, gravity switch off.
    Engine::GameObject& FloatingBall(const Engine::Vector3& position, bool kinematic = false)
    {
        return World().BuildObject(
            [kinematic](Engine::GameObject& root)
            {
                auto& body = root.AddComponent<Engine::Rigidbody>();
                body.SetKinematic(kinematic);
                body.SetAngularDrag(0.0f);
                root.AddComponent<Engine::SphereCollider>(0.5f);
                root.AddComponent<Game::CustomGravity>();
                root.AddComponent<Game::FloatingObject>();
            },
            nullptr, position, Engine::IdentityRotation, "Ball");
    }

    // Runs fixed frames until `done` or `seconds` pass; answers whether `done` came true.
    template <class Done> bool RunUntil(Done done, double seconds)
    {
        const int frames = static_cast<int>(seconds / 0.02);
        for (int i = 0; i < frames; ++i)
        {
            RunFrames(1);
            if (done())
                return true;
        }
        return false;
    }

    Game::SimulationSeaConfig m_sea;
    std::vector<Game::OnShipKilled> kills;

private:
    std::shared_ptr<Game::DefaultEventBus> m_bus;
    Game::SubscriptionPtr m_subscription;
};

} // namespace Testing
