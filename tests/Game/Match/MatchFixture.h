#pragma once
// A small match scene for the match tests: real physics, the real templates and scenes, the
// game event bus, fixed fleets, and helpers to launch ships and press through the interface.

#include "Engine/Core/World.h"
#include "Engine/Render/Camera.h"
#include "Game/Content/MatchScenes.h"
#include "Game/Match/InterfaceLinking.h"
#include "Game/Match/Operations.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/Ship.h"
#include "Game/Match/ShipFleets.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/Services.h"
#include "tests/Support/TestWorld.h"

#include <memory>
#include <vector>

namespace Testing
{

// Catalogue ids of resources/ShipsConfig.json.
enum Hull
{
    SKIFF = 0,
    FRIGATE = 1,
    DREADNOUGHT = 2
};
enum Attachment
{
    SAW = 0,
    CANNON = 1,
    HARPOON = 2,
    BUMPER = 3
};

inline Game::ShipDef Def(int hull, std::vector<Game::ShipAttachmentDef> attachments = {})
{
    return {hull, std::move(attachments)};
}

class MatchTest : public WorldTest
{
protected:
    MatchTest()
    {
        // Every time: other fixtures register the bare attachment templates again.
        Game::MatchScenes::RegisterContent();
        Game::Services::Set<Game::IEventBus>(m_bus);
        SetFleets({Def(SKIFF, {{SAW, 0}}), Def(FRIGATE), Def(SKIFF)},
                  {Def(SKIFF), Def(FRIGATE, {{CANNON, 0}})});
    }
    ~MatchTest() override { Game::Services::Clear(); }

    void SetFleets(std::vector<Game::ShipDef> player, std::vector<Game::ShipDef> enemy)
    {
        Game::Services::Set<Game::IShipFleets>(
            std::make_shared<Game::FixedShipFleets>(std::move(player), std::move(enemy)));
    }

    static const Game::MatchScenes::MatchAssets& Assets() { return Game::MatchScenes::DefaultAssets(); }

    // A quiet match: no bot unless asked.
    Game::MatchScenes::MatchObjects& BuildMatch(bool withBot = false)
    {
        Game::MatchScenes::Layout layout = Game::MatchScenes::GameplayLayout();
        layout.withBot = withBot;
        World().BuildGroup([&] { m_match = Game::MatchScenes::Build(Assets(), layout); });
        return m_match;
    }

    // A ship on the sea, heading for the other side.
    Game::Ship* Launch(const Game::ShipDef& def, const Engine::Vector3& position, int32_t side,
                       bool passive = false)
    {
        const Engine::Quaternion heading =
            side == Game::PlayerId::Bot ? Engine::EulerDegrees(0.0f, 180.0f, 0.0f) : Engine::IdentityRotation;
        Engine::Transform* parent = m_match.linking ? m_match.linking->ships.Get() : nullptr;
        return Game::Operations::InstantiateShip(def, *Assets().ships, parent, position, heading, side,
                                                 passive);
    }

    Engine::Vector2 ScreenPoint(const Engine::Vector3& world) const
    {
        const Engine::Vector3 p = m_match.camera->WorldToScreenPoint(world);
        return {p.x, p.y};
    }

    // A press, a drag in a few moves and a release, one event a frame, through the backend.
    void DragAndDrop(const Engine::Vector3& from, const Engine::Vector3& to, int moves = 4)
    {
        const Engine::Vector2 a = ScreenPoint(from);
        const Engine::Vector2 b = ScreenPoint(to);
        Backend().QueuePointer({0, Engine::PointerPhase::Down, a});
        RunFrames(1);
        for (int i = 1; i <= moves; ++i)
        {
            Backend().QueuePointer({0, Engine::PointerPhase::Move, a + (b - a) * (float(i) / float(moves))});
            RunFrames(1);
        }
        Backend().QueuePointer({0, Engine::PointerPhase::Up, b});
        RunFrames(1);
    }

    std::shared_ptr<Game::DefaultEventBus> m_bus = std::make_shared<Game::DefaultEventBus>();
    Game::MatchScenes::MatchObjects m_match;
};

} // namespace Testing
