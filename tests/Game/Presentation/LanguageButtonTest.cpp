/*
 * Drives the language button on the shipped translations: each click moves to the next language,
 * rewrites the caption and stores the choice under a preferences key. The fixture clears the
 * stored choice and the localization state before a test, so both tests begin in English. The
 * second test shuts localization down midway to prove that the stored choice, not memory, decides
 * the next start.
 */
#include "Game/Presentation/LanguageButton.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Text.h"
#include "TarnModules/Localization/Localization.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using TarnModules::Localization::Localization;

// Over the shipped translation files, starting in English.
class LanguageButtonTest : public Testing::WorldTest
{
protected:
    LanguageButtonTest()
    {
        setenv("LANG", "en_GB.UTF-8", 1);
        unsetenv("LANGUAGE");
        // A stored choice would win over LANG, so it is deleted before the state is dropped.
        Engine::PlayerPrefs::DeleteAll();
        Localization::Shutdown();
    }
    ~LanguageButtonTest() override { Localization::Shutdown(); }

    Engine::Button& MakeButton(Engine::Text*& caption)
    {
        Engine::GameObject& object = Engine::GameObject::Create("LanguageButton");
        auto& button = object.AddComponent<Engine::Button>();
        Engine::GameObject& label = Engine::GameObject::Create("Label", &object.GetTransform());
        caption = &label.AddComponent<Engine::Text>();
        // Added last, when the button and the caption below it exist; the caption is expected to
        // be right without running a frame.
        object.AddComponent<Game::LanguageButton>();
        return button;
    }
};

TEST_F(LanguageButtonTest, ClicksWalkThroughEveryLanguageAndStoreTheChoice)
{
    Engine::Text* caption = nullptr;
    Engine::Button& button = MakeButton(caption);
    EXPECT_EQ(caption->GetText(), "English");
    // Starts after English, so the sixth click checks the wrap back to the first language.
    const std::vector<std::string> expected{"Deutsch",   "Français", "Español",
                                            "Português", "Русский",  "English"};
    const std::vector<std::string> stored{"German", "French", "Spanish", "Portuguese", "Russian", "English"};
    for (size_t i = 0; i < expected.size(); ++i)
    {
        button.onClick.Invoke();
        EXPECT_EQ(caption->GetText(), expected[i]);
        EXPECT_EQ(Engine::PlayerPrefs::GetString("Localization/Language"), stored[i]);
    }
}

TEST_F(LanguageButtonTest, TheNextRunStartsInTheStoredChoice)
{
    Engine::Text* caption = nullptr;
    MakeButton(caption).onClick.Invoke();
    ASSERT_EQ(Localization::language()->name, "German");
    Localization::Shutdown(); // as a new run would start
    EXPECT_EQ(Localization::language()->name, "German");
    EXPECT_EQ(Localization::GetTranslation("QX_BACK"), "Zurück");
}

} // namespace
