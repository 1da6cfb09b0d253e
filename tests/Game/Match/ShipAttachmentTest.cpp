/*
 * Checks a ship's fittings in two ways: whether the listed templates instantiate with the expected
 * root parts and weapon child, and how an attachment decides whose side it is on. Fittings are
 * created straight from their templates or on a bare object, so the tests set the owner link and
 * the side component by hand.
 */
#include "Game/Match/ShipAttachment.h"

#include "GameModules/Frame/ObjectTracker.h"
#include "tests/Game/Match/SeaFixture.h"

#include <gtest/gtest.h>

namespace
{

class ShipAttachmentTest : public Testing::SeaTest
{
protected:
    Game::ShipAttachment& Attachment(const char* path)
    {
        // The component is dereferenced unchecked, so the path must name a template with the
        // attachment on its root.
        return *Engine::Instantiate(Engine::Templates::Load(path)).GetComponent<Game::ShipAttachment>();
    }
};

TEST_F(ShipAttachmentTest, TemplatesHaveTheRootPartsAndTheWeaponPoints)
{
    struct Row
    {
        const char* path;
        const char* point; // child the weapon looks up, or null
        bool ownBody;
    };
    const Row rows[] = {{Game::ShipTemplates::SAW, Game::ShipTemplates::BLADE, false},
                        {Game::ShipTemplates::CANNON, Game::ShipTemplates::LAUNCH_POINT, false},
                        {Game::ShipTemplates::HARPOON_LAUNCHER, Game::ShipTemplates::LAUNCH_POINT, false},
                        {Game::ShipTemplates::BUMPER, nullptr, true}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.path);
        Game::ShipAttachment& attachment = Attachment(row.path);
        Engine::GameObject& root = attachment.GetGameObject();
        EXPECT_NE(root.GetComponent<Game::PlayerId>(), nullptr);
        EXPECT_NE(root.GetComponent<Game::Passive>(), nullptr);
        EXPECT_EQ(root.Layer(), Game::GameLayers::Ship);
        if (row.point)
        {
            EXPECT_NE(root.GetTransform().Find(row.point), nullptr);
        }
        EXPECT_EQ(root.GetComponent<Engine::Rigidbody>() != nullptr, row.ownBody);
    }
    // Nothing in the loop destroys an instance, so one attachment per row is still tracked; a new
    // row changes this number.
    EXPECT_EQ(Game::ObjectTracker::Count<Game::ShipAttachment>(), 4);
}

TEST_F(ShipAttachmentTest, OwnerIdFallsBackFromOwnSideToTheOwnerToNeutral)
{
    Game::Ship& ship = SpawnShip({0, 0, 0}, Game::PlayerId::Bot);
    Game::ShipAttachment& attachment = Attachment(Game::ShipTemplates::CANNON);
    attachment.owner = &ship;
    attachment.GetComponent<Game::PlayerId>()->Id = Game::PlayerId::LocalPlayer;
    EXPECT_EQ(attachment.OwnerId(), Game::PlayerId::LocalPlayer);

    Engine::DestroyImmediate(*attachment.GetComponent<Game::PlayerId>());
    EXPECT_EQ(attachment.OwnerId(), Game::PlayerId::Bot);

    // The owner link still points at the ship that is destroyed here, so OwnerId must notice that
    // it is gone.
    Engine::DestroyImmediate(ship.GetGameObject());
    EXPECT_EQ(attachment.OwnerId(), Game::PlayerId::Neutral);
}

TEST_F(ShipAttachmentTest, OwnerIdPicksUpASideAddedLater)
{
    Engine::GameObject& bare = World().CreateObject("Bare");
    auto& attachment = bare.AddComponent<Game::ShipAttachment>();
    // The attachment lives through a frame without a side first, so a lookup made once at the
    // start would miss the one added below.
    RunFrames(1);
    EXPECT_EQ(attachment.OwnerId(), Game::PlayerId::Neutral);
    bare.AddComponent<Game::PlayerId>(Game::PlayerId::Bot);
    EXPECT_EQ(attachment.OwnerId(), Game::PlayerId::Bot);
}

} // namespace
