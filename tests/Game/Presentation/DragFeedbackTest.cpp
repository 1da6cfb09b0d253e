// What a player sees of a drag in a real match scene: the placement markers under the
// preview, the zone's outline while the drag lasts, the finger, and the messages of refusals.
#include "Game/Presentation/DragFeedback.h"

#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Game/Match/NotEnoughEnergyMessages.h"
#include "Game/Match/PlayerEnergy.h"
#include "Game/Match/ShipDock.h"
#include "Game/Match/ShipSpawnerZone.h"
#include "Game/Presentation/FloatingMessage.h"
#include "Game/Presentation/MatchTexts.h"
#include "TarnModules/Localization/Localization.h"
#include "Game/Presentation/MouseFinger.h"
#include "tests/Game/Match/MatchFixture.h"

#include <string>
#include <vector>

namespace Testing
{
namespace
{

class DragFeedbackTest : public MatchTest
{
protected:
    // Energy is raised after the first frame, once the scene has started, so that a drag is not
    // refused for its cost unless a test lowers it again.
    void SetUp() override
    {
        BuildMatch();
        RunFrames(1);
        m_match.playerEnergy->SetCurrentEnergy(10.0f);
    }
    // Gives the world position of a ship in the dock. A slot beyond the docked ships throws from
    // at() and fails the test.
    Engine::Vector3 DockedShip(int slot)
    {
        return m_match.playerDock->Ships().at(static_cast<size_t>(slot))->GetTransform().Position();
    }
    // Offsets are measured from the zone's own position on the ground plane, so the points stay
    // right if the zone is moved.
    Engine::Vector3 ZonePoint(float dx, float dz)
    {
        return m_match.playerZone->GetTransform().Position() + Engine::Vector3(dx, 0.0f, dz);
    }
    // Looks the outline up by name under the zone and gives null if it is missing. It is found
    // while hidden too, which the check before a drag relies on.
    Engine::GameObject* ZoneOutline()
    {
        Engine::Transform* outline = m_match.playerZone->GetTransform().Find(Game::Visuals::ZONE_HIGHLIGHT);
        return outline ? &outline->GetGameObject() : nullptr;
    }
    // The texts of the floating messages on screen now.
    // What a text of the match reads in the current language.
    static std::string Shown(const char* identifier)
    {
        return TarnModules::Localization::Localization::GetTranslation(identifier);
    }
    // Collects the text of each floating message in the world, looking through inactive children
    // as well. A message without a text component is left out.
    std::vector<std::string> Messages()
    {
        std::vector<Game::FloatingMessage*> messages;
        World().FindObjectsOfType(messages);
        std::vector<std::string> texts;
        for (const Game::FloatingMessage* message : messages)
            if (const auto* text = message->GetComponentInChildren<Engine::Text>(true))
                texts.push_back(text->GetText());
        return texts;
    }
    // Turns the world point into a screen point and queues it for pointer -1, the mouse. Two
    // frames let the press be handled and the visuals follow; MoveTo and Release work the same
    // way.
    void Press(const Engine::Vector3& at)
    {
        Backend().QueuePointer({-1, Engine::PointerPhase::Down, ScreenPoint(at)});
        RunFrames(2);
    }
    void MoveTo(const Engine::Vector3& at)
    {
        Backend().QueuePointer({-1, Engine::PointerPhase::Move, ScreenPoint(at)});
        RunFrames(2);
    }
    void Release(const Engine::Vector3& at)
    {
        Backend().QueuePointer({-1, Engine::PointerPhase::Up, ScreenPoint(at)});
        RunFrames(2);
    }
};

TEST_F(DragFeedbackTest, TheMarkerUnderThePreviewSaysWhetherItMayBeDroppedThere)
{
    Engine::GameObject* valid = m_match.spawner->validPlacementEffect.Get();
    Engine::GameObject* invalid = m_match.spawner->invalidPlacementEffect.Get();
    ASSERT_NE(valid, nullptr);
    ASSERT_NE(invalid, nullptr);
    ASSERT_NE(ZoneOutline(), nullptr);
    EXPECT_FALSE(ZoneOutline()->IsActiveSelf()) << "no outline before a drag";

    Press(DockedShip(1));
    // The y of the area's size is its depth along world z, so half of it plus 1 lies one unit past
    // the edge.
    const float halfDepth = m_match.playerZone->spawnAreaSize.y / 2.0f;
    // The order is part of the test: the last spot returns to the zone to show that the markers
    // switch back after an invalid one.
    const struct
    {
        const char* name;
        Engine::Vector3 at;
        bool valid;
    } spots[] = {{"in the zone", ZonePoint(-2.0f, 0.0f), true},
                 {"beyond the zone", ZonePoint(-2.0f, halfDepth + 1.0f), false},
                 {"back in the zone", ZonePoint(2.0f, 0.5f), true}};
    for (const auto& spot : spots)
    {
        SCOPED_TRACE(spot.name);
        MoveTo(spot.at);
        EXPECT_EQ(spot.valid, valid->IsActiveSelf());
        EXPECT_EQ(!spot.valid, invalid->IsActiveSelf());
        // Whichever marker is showing must lie under the pointer; x and z are compared, height is
        // not.
        const Engine::Vector3 shown = (spot.valid ? valid : invalid)->GetTransform().Position();
        EXPECT_NEAR(spot.at.x, shown.x, 0.05f);
        EXPECT_NEAR(spot.at.z, shown.z, 0.05f);
        EXPECT_TRUE(ZoneOutline()->IsActiveSelf()) << "the zone is shown while dragging";
    }
    // A drop that is accepted must also clear the markers and the outline.
    Release(ZonePoint(2.0f, 0.5f));
    EXPECT_FALSE(valid->IsActiveSelf());
    EXPECT_FALSE(invalid->IsActiveSelf());
    EXPECT_FALSE(ZoneOutline()->IsActiveSelf());
}

TEST_F(DragFeedbackTest, TheFingerFollowsAMouseDrag)
{
    std::vector<Game::MouseFinger*> fingers;
    World().FindObjectsOfType(fingers);
    ASSERT_EQ(1u, fingers.size());
    Engine::RectTransform* finger = fingers[0]->Finger();
    ASSERT_NE(finger, nullptr);
    Press(DockedShip(1));
    MoveTo(ZonePoint(1.0f, 0.0f));
    EXPECT_TRUE(finger->GetGameObject().IsActiveSelf());
    const Engine::Vector2 screen = ScreenPoint(ZonePoint(1.0f, 0.0f));
    // The pointer is in pixels and the finger in canvas units, hence the division: at a scale of
    // 2, pixel 300 is unit 150.
    EXPECT_NEAR(screen.x / finger->ScaleFactor(), finger->AnchoredPosition().x, 0.5f);
    Release(ZonePoint(1.0f, 0.0f));
    EXPECT_FALSE(finger->GetGameObject().IsActiveSelf());
}

TEST_F(DragFeedbackTest, ARefusalSaysWhy)
{
    const float halfDepth = m_match.playerZone->spawnAreaSize.y / 2.0f;
    // Off the zone.
    Press(DockedShip(1));
    // 1.5 units past the zone's edge, with enough energy, so that the place is the one reason for
    // the refusal.
    MoveTo(ZonePoint(0.0f, halfDepth + 1.5f));
    Release(ZonePoint(0.0f, halfDepth + 1.5f));
    // Comparing the whole list also proves that a refusal shows one message and not several.
    EXPECT_EQ(std::vector<std::string>{Shown(Game::MatchTexts::DROP_OUTSIDE_ZONE)}, Messages());
    RunFrames(150); // the message rises, fades and goes
    EXPECT_TRUE(Messages().empty());
    // A ship it cannot pay for.
    m_match.playerEnergy->SetCurrentEnergy(0.5f);
    Press(DockedShip(0));
    // The ship is let go where it was picked up, yet the message is about energy and not about the
    // zone. The wait above emptied the list, so this message is the only one in it.
    Release(DockedShip(0));
    EXPECT_EQ(std::vector<std::string>{Shown(Game::MatchTexts::NOT_ENOUGH_ENERGY)}, Messages());
    // Every text a refusal can show is a real one; lack of energy has its own message.
    using Refusal = Game::ShipSpawnerDragAndDrop::Refusal;
    // Null means that RefusalText has nothing to show for this refusal.
    EXPECT_EQ(nullptr, Game::Visuals::RefusalText(Refusal::NotEnoughEnergy));
    EXPECT_EQ(nullptr, Game::Visuals::RefusalText(Refusal::None));
    EXPECT_STREQ(Game::MatchTexts::DROP_TOO_CLOSE, Game::Visuals::RefusalText(Refusal::TooClose));
}

} // namespace
} // namespace Testing
