/*
 * Checks the helpers that tie a text to a translation identifier, on shipped translations with the
 * language reset to English per test. Localizing writes the translation at once and leaves a
 * component on the object that rewrites the text when the language changes. The tests therefore
 * switch language after localizing and read the texts again without running a frame.
 */
#include "Game/Presentation/LocalizedLabel.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/UI/Text.h"
#include "TarnModules/Localization/Localization.h"
#include "TarnModules/Localization/LocalizedText.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{

using TarnModules::Localization::Localization;
using TarnModules::Localization::LocalizedText;

// Over the shipped translation files, in English.
class LocalizedLabelTest : public Testing::WorldTest
{
protected:
    LocalizedLabelTest()
    {
        setenv("LANG", "en_US.UTF-8", 1);
        Engine::PlayerPrefs::DeleteAll();
        Localization::Shutdown();
    }
    ~LocalizedLabelTest() override { Localization::Shutdown(); }
};

TEST_F(LocalizedLabelTest, ALabelKeepsOneLocalizedTextAndTakesTheNewIdentifier)
{
    Engine::GameObject& object = Engine::GameObject::Create("Label");
    auto& text = object.AddComponent<Engine::Text>();
    LocalizedText& first = Game::Localize(text, "QX_RESTART");
    EXPECT_EQ(text.GetText(), "Restart");
    LocalizedText& second = Game::Localize(text, "QX_BACK");
    // The second call must reuse the component: two of them on one text would both write to it at
    // a language change.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(text.GetText(), "Back");
    std::vector<LocalizedText*> all;
    object.GetComponentsInChildren(all, true);
    EXPECT_EQ(all.size(), 1u);
    ASSERT_TRUE(Localization::SetLanguage("Spanish", false));
    EXPECT_EQ(text.GetText(), "Volver");
}

TEST_F(LocalizedLabelTest, ATitleAndItsShadowBothFollowTheLanguage)
{
    Engine::GameObject& title = Engine::GameObject::Create("Title");
    Engine::GameObject& shadow = Engine::GameObject::Create("Shadow", &title.GetTransform());
    Engine::GameObject& face = Engine::GameObject::Create("Face", &title.GetTransform());
    auto& shadowText = shadow.AddComponent<Engine::Text>();
    auto& faceText = face.AddComponent<Engine::Text>();
    // The count is of texts found below the title, which has none itself: shadow and face make 2.
    EXPECT_EQ(Game::LocalizeAllTexts(title, "QX_SHIPYARD"), 2);
    ASSERT_TRUE(Localization::SetLanguage("French", false));
    EXPECT_EQ(shadowText.GetText(), "Chantier naval");
    EXPECT_EQ(faceText.GetText(), "Chantier naval");
    // The shadow was created before the face, so it is the first text found; the language is still
    // French, hence the French word.
    EXPECT_NE(Game::LocalizeFirstText(title, "QX_DONE"), nullptr);
    EXPECT_EQ(shadowText.GetText(), "Terminé");
    EXPECT_EQ(Game::LocalizeFirstText(Engine::GameObject::Create("Empty"), "QX_DONE"), nullptr);
}

} // namespace
