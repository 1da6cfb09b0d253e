// Health bars in a match scene: the side's colour, and as long as the ship looks.
#include "Game/Presentation/HealthBarLook.h"

#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Game/Match/GameWinConditions.h"
#include "Game/Match/Health.h"
#include "Game/Match/ShipDock.h"
#include "Game/Presentation/EnergyCostLabel.h"
#include "Game/Presentation/MatchVisuals.h"
#include "tests/Game/Match/MatchFixture.h"

namespace Testing
{
namespace
{

// The width is the ship's pixels times the share, divided by the scale and held within the limits.
// 100 pixels give 80, or 40 at scale 2; 10 pixels give 8, raised to 28; 1000 give 800, cut to 170.
TEST(HealthBarLookWidthTest, TheBarIsAShareOfTheShipWithinItsLimits)
{
    Game::HealthBarLook look;
    look.shareOfShip = 0.8f;
    look.minWidth = 28.0f;
    look.maxWidth = 170.0f;
    const struct
    {
        float pixels;
        float scale;
        float width;
    } cases[] = {{100.0f, 1.0f, 80.0f}, {100.0f, 2.0f, 40.0f}, {10.0f, 1.0f, 28.0f}, {1000.0f, 1.0f, 170.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.width, look.WidthFor(c.pixels, c.scale)) << c.pixels << " at " << c.scale;
}

class HealthBarLookTest : public MatchTest
{
protected:
    // Includes inactive children, so a bar that is still hidden is found too.
    static Game::HealthBarLook* LookOf(Game::Ship* ship)
    {
        return ship->GetGameObject().GetComponentInChildren<Game::HealthBarLook>(true);
    }
};

TEST_F(HealthBarLookTest, BarsTakeTheirSidesColourAndABiggerHullGetsALongerBar)
{
    BuildMatch();
    // The two ships differ in both side and hull, so one scene serves the colour and the length
    // checks.
    Game::Ship* skiff = Launch(Def(SKIFF), {-4.0f, 0.0f, -6.0f}, Game::PlayerId::LocalPlayer);
    Game::Ship* dreadnought = Launch(Def(DREADNOUGHT), {4.0f, 0.0f, -6.0f}, Game::PlayerId::Bot);
    for (Game::Ship* ship : {skiff, dreadnought})
        ship->GetHealth()->DealDamage(30.0f, nullptr); // bars show once hurt
    RunFrames(2);
    ASSERT_NE(LookOf(skiff), nullptr);
    EXPECT_EQ(Game::Visuals::Palette::Player, LookOf(skiff)->fill->GetColor());
    EXPECT_EQ(Game::Visuals::Palette::Enemy, LookOf(dreadnought)->fill->GetColor());
    const float small = LookOf(skiff)->bar->SizeDelta().x;
    const float large = LookOf(dreadnought)->bar->SizeDelta().x;
    // Compares the two bars with each other instead of with fixed widths, which would depend on
    // the camera.
    EXPECT_GT(large, 1.5f * small) << small << " vs " << large;
}

TEST_F(HealthBarLookTest, ASunkDockTakesItsCostLabelsWithIt)
{
    BuildMatch();
    RunFrames(2);
    std::vector<Game::EnergyCostLabel*> labels;
    World().FindObjectsOfType(labels);
    // Without labels at the start, the empty list at the end would prove nothing.
    ASSERT_FALSE(labels.empty());
    m_match.winConditions->OnGameFinished(false); // the player's dock sinks
    RunFrames(2);
    std::vector<Game::EnergyCostLabel*> shown;
    World().FindObjectsOfType(shown);
    EXPECT_TRUE(shown.empty()) << shown.size() << " cost labels over sinking ships";
}

} // namespace
} // namespace Testing
