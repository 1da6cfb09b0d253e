// The result panel in a match scene tells the match's time and the ships of both sides.
#include "Game/Presentation/ResultStatisticsText.h"
#include "TarnModules/Localization/Localization.h"

#include "Engine/UI/Text.h"
#include "Game/Match/GameWinConditions.h"
#include "Game/Match/Health.h"
#include "Game/Match/MoveForward.h"
#include "Game/Match/ResultScreenPanel.h"
#include "tests/Game/Match/MatchFixture.h"

namespace Testing
{
namespace
{

TEST(ResultStatisticsTextTest, TimesReadAsMinutesAndSeconds)
{
    const struct
    {
        float seconds;
        const char* shown;
    } cases[] = {{0.0f, "0:00"},  {9.99f, "0:09"},   {59.9f, "0:59"},
                 {61.0f, "1:01"}, {754.5f, "12:34"}, {-3.0f, "0:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, Game::ResultStatisticsText::FormatTime(c.seconds)) << c.seconds;
}

class ResultPanelTest : public MatchTest
{
};

TEST_F(ResultPanelTest, ThePanelShowsTheTimeAndBothSidesShips)
{
    BuildMatch();
    RunFrames(1);
    Game::Ship* mine = Launch(Def(SKIFF), {-4.0f, 0.0f, -8.0f}, Game::PlayerId::LocalPlayer);
    // Lying still, so that it does not sail off the sea and count as sunk.
    Launch(Def(SKIFF), {4.0f, 0.0f, 8.0f}, Game::PlayerId::Bot)
        ->GetComponent<Game::MoveForward>()
        ->SetEnabled(false);
    RunFrames(1);
    mine->GetHealth()->Kill(nullptr);
    RunFrames(50 * 65); // over a minute and five seconds in all
    m_match.winConditions->OnGameFinished(false);
    RunFrames(1);
    std::vector<Game::ResultStatisticsText*> found;
    World().FindObjectsOfType(found);
    ASSERT_EQ(1u, found.size()) << "on the shown panel";
    const Game::ResultStatisticsText& lines = *found[0];
    ASSERT_TRUE(lines.timeText && lines.playerText && lines.botText);
    ASSERT_TRUE(TarnModules::Localization::Localization::SetLanguage("English", false));
    EXPECT_EQ("Match time 1:05", lines.timeText->GetText());
    EXPECT_EQ("You: 1 launched, 1 sunk", lines.playerText->GetText());
    EXPECT_EQ("Bot: 1 launched, 0 sunk", lines.botText->GetText());
}

} // namespace
} // namespace Testing
