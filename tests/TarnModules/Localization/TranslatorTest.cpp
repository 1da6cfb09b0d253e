/*
 * Exercises the translator from learned meanings to the texts its listeners receive, and the two
 * parts it is tested with, the change notification and the store of variables. A meaning may hold
 * names between percent signs; learning binds them, and a new value for a bound variable sends the
 * refreshed text to the listeners of that identifier. A listener is also told the current text as
 * soon as it starts, so the counts in these tests begin at one. Learning an identifier again
 * replaces its meaning and bindings but keeps its listeners, while forgetting it removes the
 * bindings.
 */
#include "TarnModules/Localization/Translator.h"

#include "TarnModules/Localization/Notification.h"
#include "TarnModules/Localization/VariablesManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace TarnModules::Localization;

// Every text a listener of `identifier` was told, in order.
struct Heard
{
    std::vector<std::string> texts;
    // Needed to stop listening again; 0 until Listen() has been called.
    Translation::ListenerId id = 0;

    // The callback holds a pointer to this object, so it must stay where it is for as long as the
    // translator may call it.
    void Listen(Translator& translator, std::string_view identifier)
    {
        id = translator.StartListeningForChanges(identifier,
                                                 [this](const std::string& t) { texts.push_back(t); });
    }
};

TEST(Translator, AVariableFillsItsPlaceAndTellsEveryListener)
{
    Translator translator;
    translator.Learn("QX_LEVEL_X", "Level %level%");
    Heard first, second;
    first.Listen(translator, "QX_LEVEL_X");
    second.Listen(translator, "QX_LEVEL_X");
    // Without a value the variable shows its bare name, so %level% reads \"level\".
    EXPECT_EQ(translator.Translate("QX_LEVEL_X"), "Level level");

    translator.SetVariable("level", "3");
    EXPECT_EQ(translator.Translate("QX_LEVEL_X"), "Level 3");
    // The first text is the one given on starting to listen, the second comes from the change.
    EXPECT_EQ(first.texts, (std::vector<std::string>{"Level level", "Level 3"}));
    EXPECT_EQ(second.texts, first.texts);

    translator.SetVariable("level", "3"); // the same value: nobody is told
    EXPECT_EQ(first.texts.size(), 2u);
}

// One meaning with the variables set beforehand, the text it should give, and the variables it
// should react to.
struct MeaningCase
{
    const char* name;
    const char* meaning;
    std::vector<std::pair<std::string, std::string>> variables;
    const char* shown;
    std::vector<std::string> bound;
};

class TranslatorMeanings : public ::testing::TestWithParam<MeaningCase>
{
};

TEST_P(TranslatorMeanings, BindAndFillVariables)
{
    const MeaningCase& c = GetParam();
    Translator translator;
    // The values are set before the meaning is learned, so learning has to pick up values that
    // already exist.
    for (const auto& [name, value] : c.variables)
        translator.SetVariable(name, value);
    translator.Learn("ID", c.meaning);
    EXPECT_EQ(translator.Translate("ID"), c.shown);
    Heard heard;
    heard.Listen(translator, "ID");
    ASSERT_EQ(heard.texts.size(), 1u);
    EXPECT_EQ(heard.texts[0], c.shown);
    // Bound variables are exactly the ones whose change reaches the listener.
    for (const std::string& name : c.bound)
        translator.SetVariable(name, "changed-" + name);
    // One text from starting to listen and one for each bound variable. A variable used twice
    // still tells once: \"%a% and %a%\" ends at 1 + 1 = 2.
    EXPECT_EQ(heard.texts.size(), 1u + c.bound.size());
    translator.SetVariable("unrelated", "x");
    EXPECT_EQ(heard.texts.size(), 1u + c.bound.size());
}

// An escaped percent sign opens no name, and its backslash stays in the shown text, so \\%b\\%
// ignores b although b has a value. In \"%a% and %b\" the second name never closes: it is shown as
// written and binds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranslatorMeanings,
    ::testing::Values(MeaningCase{"SameVariableTwice", "%a% and %a%", {{"a", "1"}}, "1 and 1", {"a"}},
                      MeaningCase{"TwoVariables",
                                  "%player% won %n% times",
                                  {{"player", "Ana"}, {"n", "7"}},
                                  "Ana won 7 times",
                                  {"player", "n"}},
                      MeaningCase{"SinglePercent", "100% sure", {}, "100% sure", {}},
                      MeaningCase{"EscapedPercent", "100\\%", {}, "100\\%", {}},
                      MeaningCase{"EscapedInsideText", "a \\%b\\% c", {{"b", "no"}}, "a \\%b\\% c", {}},
                      MeaningCase{"UnsetShowsItsName", "Ship %ship%", {}, "Ship ship", {"ship"}},
                      MeaningCase{"DoubledPercentBindsNothing", "50%% off", {}, "50%% off", {}},
                      MeaningCase{"UnfinishedNameDropped", "%a% and %b", {{"a", "1"}}, "1 and %b", {"a"}},
                      MeaningCase{
                          "UnicodeAround", "Уровень %level%…", {{"level", "2"}}, "Уровень 2…", {"level"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An unknown identifier is no error: the identifier itself is returned, so a missing text is
// visible on screen. Before a language is chosen, its name and id are both \"None\".
TEST(Translator, UnknownIdentifiersAnswerThemselves)
{
    Translator translator;
    EXPECT_EQ(translator.Translate("QX_NOPE"), "QX_NOPE");
    EXPECT_EQ(translator.GetSource("QX_NOPE"), "QX_NOPE");
    EXPECT_FALSE(translator.KnowsIdentifier("QX_NOPE"));
    EXPECT_EQ(translator.language->name, "None");
    EXPECT_EQ(translator.language->id, "None");
}

// Listening may come before learning. The identifier is then learned with itself as meaning, and
// the listener gets the real text once that arrives.
TEST(Translator, ListeningToAnUnknownIdentifierLearnsItAsItself)
{
    Translator translator;
    Heard heard;
    heard.Listen(translator, "QX_NEW");
    EXPECT_TRUE(translator.KnowsIdentifier("QX_NEW"));
    EXPECT_EQ(heard.texts, std::vector<std::string>{"QX_NEW"});
    translator.Learn("QX_NEW", "New");
    EXPECT_EQ(heard.texts.back(), "New");
}

TEST(Translator, LearningAgainKeepsTheFirstSourceAndTellsListeners)
{
    Translator translator;
    translator.Learn("QX_PLAY", "Play");
    Heard heard;
    heard.Listen(translator, "QX_PLAY");
    // With three arguments the second is the source and the third the translation; with two, one
    // text serves as both. The source was fixed by the first call, so only the translation
    // changes.
    translator.Learn("QX_PLAY", "Other source", "Spielen");
    EXPECT_EQ(translator.GetSource("QX_PLAY"), "Play");
    EXPECT_EQ(translator.Translate("QX_PLAY"), "Spielen");
    EXPECT_EQ(heard.texts, (std::vector<std::string>{"Play", "Spielen"}));
}

TEST(Translator, AStoppedListenerHearsNothingMore)
{
    Translator translator;
    translator.Learn("ID", "%v%");
    Heard kept, stopped;
    kept.Listen(translator, "ID");
    stopped.Listen(translator, "ID");
    translator.StopListeningForChanges("ID", stopped.id);
    translator.SetVariable("v", "1");
    // Both were told once on starting; the change then reaches only the one still listening.
    EXPECT_EQ(kept.texts.size(), 2u);
    EXPECT_EQ(stopped.texts.size(), 1u);
    translator.StopListeningForChanges("UNKNOWN", kept.id); // nothing to stop, no fault
}

TEST(Translator, ANewMeaningDropsTheOldVariables)
{
    Translator translator;
    translator.Learn("ID", "%old%");
    Heard heard;
    heard.Listen(translator, "ID");
    translator.Learn("ID", "%new%");
    // Taken after the second learning, which itself tells the listener, so that only the effect of
    // the variables is measured.
    const size_t told = heard.texts.size();
    translator.SetVariable("old", "x");
    EXPECT_EQ(heard.texts.size(), told);
    translator.SetVariable("new", "y");
    EXPECT_EQ(heard.texts.back(), "y");
}

TEST(Translator, KnownIdentifiersFollowLearningAndForgetting)
{
    Translator translator;
    translator.Learn("A", "a");
    translator.Learn("B", "b");
    std::vector<std::string> known = translator.knownIdentifiers();
    // Sorted because the test does not rely on the order in which identifiers are returned.
    std::sort(known.begin(), known.end());
    EXPECT_EQ(known, (std::vector<std::string>{"A", "B"}));
    translator.Forget("A");
    EXPECT_EQ(translator.knownIdentifiers(), std::vector<std::string>{"B"});
    // A forgotten identifier behaves like one that was never learned.
    EXPECT_EQ(translator.Translate("A"), "A");
    EXPECT_EQ(translator.GetAllTranslations(), std::vector<std::string>{"b"});
    translator.ForgetEverything();
    EXPECT_TRUE(translator.knownIdentifiers().empty());
}

TEST(Translator, AForgottenTranslationNoLongerListensToItsVariables)
{
    Translator translator;
    translator.Learn("ID", "%v%");
    translator.Forget("ID");
    translator.SetVariable("v", "1"); // would reach a destroyed translation if still bound
    // The variable lives on without the translation and takes the new value.
    EXPECT_EQ(translator.GetVariable("v"), "1");
}

TEST(Notification, HandlersMaySubscribeFromManyThreads)
{
    Notification notification;
    int raised = 0;
    std::vector<std::thread> threads;
    // Sized in advance so that no thread makes the vector grow. Each thread writes its own block
    // of 50, for example thread 2 the places 100 to 149, so the vector needs no lock.
    std::vector<Notification::HandlerId> ids(8 * 50);
    // The thread number is captured by copy, because the loop goes on changing t while the threads
    // run.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 50; ++i)
                    ids[t * 50 + i] = notification.Subscribe([&raised] { ++raised; });
            });
    // Joined before the count, so that all 400 subscriptions have finished.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(notification.HandlerCount(), 400u);
    // Raised after the threads have ended, so the handlers can add to a plain int.
    notification.Raise();
    EXPECT_EQ(raised, 400);
    // The finished threads have been joined, which they must be before they are destroyed; the
    // vector is then reused.
    threads.clear();
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&, t]
            {
                // Takes away the first 25 of each block of 50, so 8 * 25 = 200 handlers remain.
                for (int i = 0; i < 25; ++i)
                    notification.Unsubscribe(ids[t * 50 + i]);
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(notification.HandlerCount(), 200u);
}

TEST(VariablesManager, GivesTheSameVariableForTheSameName)
{
    VariablesManager manager;
    Variable& level = manager.GetVariable("level");
    // The addresses are compared: it must be the same object, not an equal copy, or a change made
    // through one would miss handlers added through the other.
    EXPECT_EQ(&manager.GetVariable("level"), &level);
    // The name includes the percent signs, while the value starts as the bare name.
    EXPECT_EQ(level.name(), "%level%");
    EXPECT_EQ(level.value(), "level");
    int told = 0;
    level.onChange.Subscribe([&told] { ++told; });
    level.SetValue("level"); // equal to the current value
    level.SetValue("2");
    // Setting an equal value is silent, so just the change to \"2\" counts.
    EXPECT_EQ(told, 1);
}

} // namespace
