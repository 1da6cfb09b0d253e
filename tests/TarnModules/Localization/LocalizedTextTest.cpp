/*
 * Checks the component that keeps a Text widget in step with its translation. MakeLabel builds an
 * object with both components, SetIdentifier picks the entry, and later changes of language or
 * variables reach the label through a listener at the translator. That listener is there only
 * while the component is enabled, has an identifier and has not been destroyed. Most tests build a
 * label, change something in the module and read the text back.
 */
#include "TarnModules/Localization/LocalizedText.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/UI/Text.h"
#include "TarnModules/Localization/Localization.h"
#include "TarnModules/Localization/LocalizationVariable.h"
#include "TarnModules/Localization/Translator.h"
#include "tests/TarnModules/Localization/LocalizationFixture.h"

#include <gtest/gtest.h>

namespace
{

using TarnModules::Localization::DebugMode;
using TarnModules::Localization::Localization;
using TarnModules::Localization::LocalizationVariable;
using TarnModules::Localization::LocalizedText;

class LocalizedTextTest : public Testing::LocalizationFixtureOf<Testing::WorldTest>
{
protected:
    LocalizedTextTest()
    {
        WriteSmallGame();
        // Chosen explicitly, so the expected texts do not rest on system detection. The ASSERT
        // macros can't be used in a constructor, hence EXPECT_TRUE.
        EXPECT_TRUE(Localization::SetLanguage("English"));
    }

    // A label object with a Text and a LocalizedText showing `identifier`.
    LocalizedText& MakeLabel(const std::string& identifier, const char* name = "Label")
    {
        Engine::GameObject& object = Engine::GameObject::Create(name);
        object.AddComponent<Engine::Text>();
        auto& localized = object.AddComponent<LocalizedText>();
        // Comes last, when the widget that takes the text is already in place.
        localized.SetIdentifier(identifier);
        return localized;
    }
};

TEST_F(LocalizedTextTest, ShowsTheTranslationAndFollowsTheLanguage)
{
    LocalizedText& label = MakeLabel("QX_PLAY");
    EXPECT_EQ(label.text(), "Play");
    ASSERT_TRUE(Localization::SetLanguage("German"));
    EXPECT_EQ(label.text(), "Spielen");
    // Asks the widget itself, as text() alone would not show that the translation arrived there.
    EXPECT_EQ(label.GetComponent<Engine::Text>()->GetText(), "Spielen");
}

TEST_F(LocalizedTextTest, FollowsVariablesSetDirectlyOrThroughAnAsset)
{
    LocalizedText& label = MakeLabel("QX_LEVEL_X");
    EXPECT_EQ(label.text(), "Level level");
    Localization::SetVariable("level", "2");
    EXPECT_EQ(label.text(), "Level 2");
    LocalizationVariable level("level");
    // The object gives its own name until SetValue is called on it; the 2 set directly on the
    // module does not show here.
    EXPECT_EQ(level.value(), "level");
    level.SetValue("9");
    EXPECT_EQ(level.value(), "9");
    EXPECT_EQ(label.text(), "Level 9");
}

TEST_F(LocalizedTextTest, ListensOnlyWhileEnabled)
{
    LocalizedText& label = MakeLabel("QX_PLAY");
    label.SetEnabled(false);
    EXPECT_FALSE(label.IsListening());
    ASSERT_TRUE(Localization::SetLanguage("German"));
    // The switch passes the disabled label by, so it keeps its English text. Enabling it listens
    // again and catches up at once, without another change of language.
    EXPECT_EQ(label.text(), "Play");
    label.SetEnabled(true);
    EXPECT_TRUE(label.IsListening());
    EXPECT_EQ(label.text(), "Spielen");
}

TEST_F(LocalizedTextTest, ANewIdentifierReplacesTheOldOne)
{
    LocalizedText& label = MakeLabel("QX_PLAY");
    label.SetIdentifier("QX_BACK");
    EXPECT_EQ(label.text(), "Back");
    ASSERT_TRUE(Localization::SetLanguage("German"));
    // "Spielen" here would mean that the listener for the first identifier was still active.
    EXPECT_EQ(label.text(), "Zurück");
    EXPECT_EQ(label.identifier(), "QX_BACK");
}

TEST_F(LocalizedTextTest, FindsTheWidgetOfAChild)
{
    Engine::GameObject& button = Engine::GameObject::Create("Button");
    Engine::GameObject& caption = Engine::GameObject::Create("Caption", &button.GetTransform());
    auto& text = caption.AddComponent<Engine::Text>();
    // The component sits on the button, which has no Text of its own, so the widget has to be
    // found on the child.
    auto& localized = button.AddComponent<LocalizedText>();
    localized.SetIdentifier("QX_BACK");
    EXPECT_EQ(text.GetText(), "Back");
}

TEST_F(LocalizedTextTest, AnUnknownIdentifierShowsItselfAndIsReported)
{
    // Cleared so that the single error counted below comes from this label.
    m_log.Clear();
    LocalizedText& label = MakeLabel("QX_MISSING", "ScoreLabel");
    EXPECT_EQ(label.text(), "QX_MISSING");
    EXPECT_TRUE(
        m_log.Contains("No translation found for identifier \"QX_MISSING\"\nError found at: LocalizedText "
                       "on \"ScoreLabel\""));
    EXPECT_EQ(m_log.Count(Engine::LogLevel::Error), 1);
}

TEST_F(LocalizedTextTest, TheIdentifiersDebugLanguageReportsNothing)
{
    Localization::StartDebugMode(DebugMode::IDENTIFIERS);
    // In this mode a text equal to its identifier is the correct result, so it must not be
    // reported as a missing translation.
    m_log.Clear();
    LocalizedText& label = MakeLabel("QX_PLAY");
    EXPECT_EQ(label.text(), "QX_PLAY");
    EXPECT_EQ(m_log.Count(Engine::LogLevel::Error), 0);
}

TEST_F(LocalizedTextTest, ATextWithoutAnIdentifierIsLeftAlone)
{
    Engine::GameObject& object = Engine::GameObject::Create("Plain");
    object.AddComponent<Engine::Text>().SetText("typed by hand");
    auto& localized = object.AddComponent<LocalizedText>();
    // The value held before SetIdentifier is called. With it the component does not listen and
    // leaves the typed text as it is.
    EXPECT_EQ(localized.identifier(), "NO_IDENTIFIER");
    EXPECT_FALSE(localized.IsListening());
    EXPECT_EQ(localized.text(), "typed by hand");
}

TEST_F(LocalizedTextTest, ADestroyedLabelIsNoLongerTold)
{
    LocalizedText& label = MakeLabel("QX_PLAY");
    // A second label with the same identifier stays behind, so the count has to fall from 2 to 1:
    // one listener is removed, not the whole entry.
    MakeLabel("QX_PLAY", "Other");
    EXPECT_EQ(Localization::translator().ListenerCount("QX_PLAY"), 2u);
    // From here on `label` refers to a destroyed component and must not be used; the switch below
    // would reach it if its listener were still registered.
    Engine::DestroyImmediate(label.GetGameObject());
    EXPECT_EQ(Localization::translator().ListenerCount("QX_PLAY"), 1u);
    ASSERT_TRUE(Localization::SetLanguage("German"));
    EXPECT_EQ(Localization::GetTranslation("QX_PLAY"), "Spielen");
}

} // namespace
