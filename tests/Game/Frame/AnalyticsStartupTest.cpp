/*
 * Checks that an AnalyticsStartup object fills the shared InitializationBehaviour::StartupSteps()
 * according to the run's options and empties it again when destroyed, and that a rating answer is
 * passed on as a second event. The steps, the tracker registry and the event callback are static
 * state, so what one test leaves there would reach the next.
 */
#include "Game/Frame/AnalyticsStartup.h"

#include "Game/Frame/InitializationBehaviour.h"
#include "TarnModules/Analytics/AScriptableTracker.h"
#include "TarnModules/RateMe/RateMeTracker.h"
#include "TarnModules/UserConsent/UserConsentModule.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

namespace
{

namespace A = TarnModules::Analytics;

class AnalyticsStartupTest : public Testing::WorldTest
{
protected:
    ~AnalyticsStartupTest() override
    {
        // The callback captures a local of the test body by reference, and that local is already
        // gone when the fixture is destroyed.
        A::AScriptableTracker::SetOnEventTracked({});
        A::TrackerRegistry::Clear();
        TarnModules::UserConsent::UserConsentModule::Reset();
    }
};

TEST_F(AnalyticsStartupTest, ARunThatPlaysInstallsTheStartUpStepsAndARunThatOnlyMeasuresDoesNot)
{
    Game::ProgramOptions balance;
    balance.headless = true;
    balance.matches = 10;
    {
        const Game::AnalyticsStartup analytics(balance);
        EXPECT_FALSE(Game::InitializationBehaviour::StartupSteps().initializeAnalytics);
    }
    {
        const Game::AnalyticsStartup analytics(Game::ProgramOptions{});
        EXPECT_TRUE(Game::InitializationBehaviour::StartupSteps().requestTrackingAuthorization);
        EXPECT_TRUE(Game::InitializationBehaviour::StartupSteps().initializeAnalytics);
    }
    EXPECT_FALSE(Game::InitializationBehaviour::StartupSteps().initializeAnalytics)
        << "the run's end removes them";
}

TEST_F(AnalyticsStartupTest, TheRatingAnswerIsAlsoTheGamesEvent)
{
    auto rateMe = std::make_shared<TarnModules::RateMe::RateMeTracker>();
    A::TrackerRegistry::Register("RateMe/Tracker", rateMe);
    std::vector<std::pair<std::string, std::string>> heard;
    A::AScriptableTracker::SetOnEventTracked(
        [&](std::string_view name, const A::AnalyticsDictionary* data, A::ETrackingEndpoint)
        {
            // The data pointer may be null and the key absent; both are recorded as empty text.
            const A::AnalyticsValue* result = data ? data->Find("result") : nullptr;
            heard.emplace_back(std::string(name), result ? A::ToText(*result) : "");
        });
    const Game::AnalyticsStartup analytics(Game::ProgramOptions{});
    rateMe->OnPopupButtonPressed(TarnModules::RateMe::RateMeTracker::REQUEST_POPUP_STAGE, "rate");
    rateMe->OnPopupButtonPressed(TarnModules::RateMe::RateMeTracker::FEEDBACK_POPUP_STAGE, "send");
    // Two presses give three events: the request press sends its own event and then the rating
    // one, the feedback press just its own. The assertion guards the indexing below.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].first, "POPUP_SCREEN_CLICKED");
    EXPECT_EQ(heard[1], (std::pair<std::string, std::string>{"SCREEN_RATEME_PRESSED", "rate"}));
    EXPECT_EQ(heard[2].first, "POPUP_SCREEN_CLICKED") << "only the request's answer is a rating";
}

} // namespace
