/*
 * Answers the personalized ads popup with each of its buttons, in landscape and in portrait, and
 * checks what the player's answer leaves behind. Each pass clears the stored answer, resets the
 * consent module, starts the popup task and taps the button through the pointer queue. The task
 * must then be complete, the preference must hold the button's value and the popup's canvas must
 * be gone.
 */
#include "Game/Content/ConsentPopups.h"

#include "Engine/Core/World.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Platform/Screen.h"
#include "Engine/UI/RectTransform.h"
#include "TarnModules/UserConsent/UserConsentModule.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

namespace
{

namespace C = TarnModules::UserConsent;

struct PopupCase
{
    const char* button;
    int storedAds; // -1: nothing stored
};

class ConsentPopupsTest : public Testing::WorldTest, public ::testing::WithParamInterface<PopupCase>
{
protected:
    ConsentPopupsTest()
    {
        C::UserConsentModule::Reset();
        Game::ConsentPopups::RegisterContent();
    }
    ~ConsentPopupsTest() override
    {
        C::UserConsentModule::Reset();
        // The screen size is global, so it goes back to landscape for the tests that follow.
        Engine::Screen::SetSize(1280, 720);
    }

    // A failed assertion here returns from this helper only; the calling test goes on.
    void Tap(const char* element)
    {
        Engine::GameObject* object = Engine::World::Current().Find(element);
        ASSERT_NE(object, nullptr) << element;
        const Engine::Rect r = object->GetComponent<Engine::RectTransform>()->ScreenRect();
        const Engine::Vector2 at{r.x + 0.5f * r.width, r.y + 0.5f * r.height};
        EXPECT_TRUE(
            Engine::Rect({0.0f, 0.0f, float(Engine::Screen::Width()), float(Engine::Screen::Height())})
                .Contains(at))
            << element << " is on the screen";
        // Press and release go into separate frames, so the interface sees the pointer held down
        // before it is let go.
        Backend().QueuePointer({0, Engine::PointerPhase::Down, at});
        RunFrames(1);
        Backend().QueuePointer({0, Engine::PointerPhase::Up, at});
        RunFrames(1);
    }
};

TEST_P(ConsentPopupsTest, TheButtonsAnswerThePopupInBothOrientations)
{
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{720, 1280}})
    {
        Engine::Screen::SetSize(width, height);
        // Without this, the answer stored in the landscape pass would still be there in portrait
        // and could hide a button that stores nothing.
        Engine::PlayerPrefs::DeleteKey("ALLOW_PERSONALIZED_ADS_1");
        C::UserConsentModule::Reset();
        C::PersonalizedAds& ads = C::UserConsentModule::personalizedAds();
        const Engine::Task<void> asked = ads.ShowPopupAsync();
        RunFrames(2);
        ASSERT_NE(ads.OpenPopup(), nullptr);
        Tap(GetParam().button);
        RunFrames(2);
        EXPECT_TRUE(asked.IsCompleted()) << GetParam().button << " at " << width << "x" << height;
        // The default of -1 is what the cancel case expects: accept stores 1, deny stores 0 and
        // cancel must leave the key unset.
        EXPECT_EQ(Engine::PlayerPrefs::GetInt("ALLOW_PERSONALIZED_ADS_1", -1), GetParam().storedAds);
        EXPECT_EQ(Engine::World::Current().Find("ConsentCanvas"), nullptr)
            << "the layer goes with the answer";
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, ConsentPopupsTest,
                         ::testing::Values(PopupCase{Game::ConsentPopups::ACCEPT_BUTTON, 1},
                                           PopupCase{Game::ConsentPopups::DENY_BUTTON, 0},
                                           PopupCase{Game::ConsentPopups::CANCEL_BUTTON, -1}));

} // namespace
