// Every screen in every shipped language and both orientations: each text is under an
// identifier the translations know, and its meaning fits the box the screen gives it.
#include "Engine/Core/GameObject.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Scenes/Templates.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Game/Content/ConsentPopups.h"
#include "Game/Content/MatchScenes.h"
#include "Game/Ships/LobbySceneController.h"
#include "Game/Ships/ShipEditorSceneController.h"
#include "GameModules/Scenes/MessagePopupController.h"
#include "GameModules/Scenes/NameInputSceneController.h"
#include "GameModules/Scenes/PinkTransitionController.h"
#include "GameModules/Scenes/Scenes.h"
#include "TarnModules/Localization/Localization.h"
#include "TarnModules/Localization/LocalizedText.h"
#include "TarnModules/Localization/Translator.h"
#include "tests/Support/ScreensFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using TarnModules::Localization::Localization;
using TarnModules::Localization::LocalizedText;

const char* const LANGUAGES[] = {"English", "German", "French", "Spanish", "Portuguese", "Russian"};

class LocalizedScreensTest : public Testing::ScreensTest
{
protected:
    LocalizedScreensTest()
    {
        // Fixes the locale, so the starting language does not depend on the machine running the
        // test. LANGUAGE is removed as well because gettext-style lookups prefer it to LANG.
        setenv("LANG", "en_US.UTF-8", 1);
        unsetenv("LANGUAGE");
        // Comes after the environment changes, so that localization started later in the test sees
        // them.
        Localization::Shutdown();
    }
    // The chosen language is shared state; shutting down keeps the last one, Russian, from
    // reaching the next test.
    ~LocalizedScreensTest() override { Localization::Shutdown(); }

    // Every text of the world with its identifier, checked to be known and to fit its box.
    void CheckTexts(const std::string& where, int& localized)
    {
        std::vector<Engine::Text*> texts;
        World().FindObjectsOfType(texts, true);
        for (Engine::Text* text : texts)
        {
            const auto* label = text->GetComponent<LocalizedText>();
            // Numbers (costs, budgets, damage) and the player's own name are no words to translate.
            if (!label)
                continue;
            // Counted before the fit checks, so a text that is empty or has no rectangle still
            // counts as localized. Callers use the number to prove that the loop really met
            // translated texts.
            ++localized;
            EXPECT_TRUE(Localization::translator().KnowsIdentifier(label->identifier()))
                << where << ": " << label->identifier();
            const auto* rect = text->GetComponent<Engine::RectTransform>();
            if (!rect || text->GetText().empty())
                continue;
            const Engine::Rect box = rect->LocalRect();
            const Engine::Vector2 needed = text->Layout().preferredSize;
            // Two units of slack absorb rounding: a box 40 high accepts a text needing 42 but not
            // one needing 42.5.
            EXPECT_LE(needed.y, box.height + 2.0f)
                << where << ": \"" << text->GetText() << "\" (" << label->identifier() << ") needs "
                << needed.y << " of height, its box has " << box.height;
            // A text that wraps turns extra width into extra lines, which the height check above
            // already catches. Only a single-line text can run out at the side.
            if (!text->WrapsWords())
            {
                EXPECT_LE(needed.x, box.width + 2.0f)
                    << where << ": \"" << text->GetText() << "\" (" << label->identifier() << ") needs "
                    << needed.x << " of width, its box has " << box.width;
            }
        }
    }

    void ShowScene(const char* scene)
    {
        (void)Engine::SceneManager::Instance().LoadSceneAsync(scene);
        RunFrames(5);
    }
};

// Two orientations, six scenes and six languages make 72 passes over the texts. A scene is loaded
// once per orientation and the language is switched while it shows, so texts already on screen
// must follow the switch too.
TEST_F(LocalizedScreensTest, EveryScreenTextIsTranslatedAndFitsInEveryLanguage)
{
    const char* const scenes[] = {
        Game::LobbySceneController::SCENE_NAME,     Game::ShipEditorSceneController::SCENE_NAME,
        Game::NameInputSceneController::SCENE_NAME, Game::MatchScenes::GAMEPLAY_SCENE,
        Game::ConsentPopups::LEGAL_TERMS_SCENE,     Game::ConsentPopups::PERSONALIZED_ADS_SCENE};
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{720, 1280}})
    {
        // Set before the scene loads, so that the scene is built for this shape.
        Engine::Screen::SetSize(width, height);
        for (const char* scene : scenes)
        {
            ShowScene(scene);
            // The transition cover over it, as every switch shows it.
            Engine::Instantiate(Engine::Templates::Load(Game::PinkTransitionController::TEMPLATE_PATH));
            RunFrames(1);
            for (const char* language : LANGUAGES)
            {
                // Stops the test if a language cannot be set; otherwise the texts of the previous
                // one would be measured and reported under the wrong name.
                ASSERT_TRUE(Localization::SetLanguage(language, false));
                RunFrames(1);
                int localized = 0;
                CheckTexts(std::string(scene) + " " + language + " " + std::to_string(width) + "x" +
                               std::to_string(height),
                           localized);
                // Guards against an empty pass: with no identifiers on the texts, CheckTexts would
                // skip them all and report no failure.
                EXPECT_GT(localized, 1) << scene << ": its words are not under identifiers";
            }
        }
    }
}

TEST_F(LocalizedScreensTest, AMessagePopupShowsItsMessageInThePlayersLanguage)
{
    (void)Engine::SceneManager::Instance().LoadSceneAsync(Game::LobbySceneController::SCENE_NAME);
    // The lobby has to be up before the popup is asked for, as the popup opens over it.
    ASSERT_TRUE(RunUntil([this] { return IsShown<Game::LobbySceneController>(); }));
    auto settings = std::make_shared<Game::MessagePopupSettings>();
    settings->message = "QX_MATCHMAKING_ERROR";
    ASSERT_TRUE(
        (Game::Scenes::OpenPopup<Game::MessagePopupController, Game::MessagePopupSettings>(settings)));
    ASSERT_TRUE(RunUntil([this] { return Find<Game::MessagePopupController>() != nullptr; }));
    // Finding the controller only shows that the popup exists; these frames give it time to settle
    // before its text is read.
    RunFrames(30);
    const Engine::Text* message = Find<Game::MessagePopupController>()->m_message.Get();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetText(), Localization::GetTranslation("QX_MATCHMAKING_ERROR"));
    // No frame runs between the switch and the next check, so the open popup must take the new
    // text within this call.
    ASSERT_TRUE(Localization::SetLanguage("Russian", false));
    // Spelled out instead of looked up: a lookup that failed in the same way on both sides would
    // compare equal.
    EXPECT_EQ(message->GetText(), "Не удалось найти матч. Проверьте подключение и попробуйте снова.");
    int localized = 0;
    CheckTexts("MessagePopup Russian", localized);
    EXPECT_GT(localized, 2);
}

} // namespace
