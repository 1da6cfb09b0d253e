/*
 * Tests conditions, actions and rules that are written as JSON assets and do their work through
 * run-time objects built from the edited fields. The cases check that run-time changes leave those
 * fields alone, that validation lists problems in a fixed order, and that a broken asset yields
 * null and one logged error. A path gives the same object until everything is unloaded, so a test
 * can load an asset again to change the very object a rule or composite already holds. Types must
 * be registered before the first load, because the JSON picks its class by name.
 */
#include "TarnModules/RuleSystem/ScriptableRule.h"

#include "tests/Support/TestWorld.h"
#include "tests/TarnModules/TempResources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace TarnModules::RuleSystem;
using Engine::ScriptableObjects;
using Errors = std::vector<std::string>;

// A compare condition over a value the test sets.
class DepthCondition final : public ACompareCondition<int>
{
public:
    // Static because the asset creates the condition itself, which leaves the test no instance to
    // set up. The value is shared by all instances and survives from test to test, so a test has
    // to set it before asking.
    static inline int depth = 0;
    [[nodiscard]] int GetCurrentValue() override { return depth; }
};

// Fills in what the base leaves open: how the run-time condition is made and how the asset is
// validated. The comparison method and the target come from the JSON through the base.
class ScriptableDepthCondition final : public AScriptableCompareCondition<int, DepthCondition>
{
public:
    // Lets a test make an already loaded asset invalid without writing another file.
    bool valid = true;
    [[nodiscard]] bool IsValid(Errors& errors) override
    {
        // Adds a message exactly when the result is false, which keeps the list and the returned
        // value in step.
        if (!valid)
            errors.emplace_back("depth is wrong");
        return valid;
    }

protected:
    // Returns a condition with default settings. The edited method and target are put into it
    // outside this function, as the comparisons on loaded assets show.
    std::shared_ptr<DepthCondition> CreateCondition() override { return std::make_shared<DepthCondition>(); }
};

class ScriptableRuleTest : public ::testing::Test
{
protected:
    ScriptableRuleTest()
    {
        RegisterRuleSystemAssetTypes();
        // The string must equal the type member in the JSON below, or the assets that use it won't
        // load.
        ScriptableObjects::RegisterType<ScriptableDepthCondition>("ScriptableDepthCondition");
        // "No" leaves out m_isSatisfied and so relies on the default, which is false.
        m_resources.Write("Yes", R"({"type": "ScriptableSimpleCondition", "m_isSatisfied": true})");
        m_resources.Write("No", R"({"type": "ScriptableSimpleCondition"})");
        m_resources.Write("Act", R"({"type": "ScriptableSimpleAction"})");
        m_resources.Write(
            "Deep", R"({"type": "ScriptableDepthCondition", "m_compareMethod": "GREATER_THAN_OR_EQUAL_TO",
                                      "m_targetValue": 3})");
    }

    Testing::TempResources m_resources;
    Testing::LogCapture m_log;
};

TEST_F(ScriptableRuleTest, CompareConditionAssetsBuildTheirRunTimeCondition)
{
    // An enum member may also be given as a number; 3 is read as LESS_THAN.
    m_resources.Write("ByNumber",
                      R"({"type": "ScriptableDepthCondition", "m_compareMethod": 3, "m_targetValue": 2})");
    const auto deep = ScriptableObjects::Load<ScriptableDepthCondition>("Deep");
    const auto byNumber = ScriptableObjects::Load<ScriptableDepthCondition>("ByNumber");
    ASSERT_TRUE(deep && byNumber);
    EXPECT_EQ(deep->compareMethod(), ECompareMethod::GREATER_THAN_OR_EQUAL_TO);
    EXPECT_EQ(byNumber->compareMethod(), ECompareMethod::LESS_THAN);
    // At depth 3, "Deep" tests 3 >= 3 and holds, while "ByNumber" tests 3 < 2 and fails.
    DepthCondition::depth = 3;
    EXPECT_TRUE(deep->IsSatisfied());
    EXPECT_FALSE(byNumber->IsSatisfied());
    EXPECT_EQ(deep->GetCurrentValue(), 3);

    // A run-time change lasts until the asset is read again; the edited value stays.
    deep->SetTargetValue(4);
    // The run-time target is now 4, and 3 >= 4 fails, while the edited target remains 3.
    EXPECT_FALSE(deep->IsSatisfied());
    EXPECT_EQ(deep->m_targetValue, 3);
    EXPECT_EQ(ScriptableObjects::Load<ScriptableDepthCondition>("Deep"), deep); // one object per path
    // Once everything is unloaded, the next load reads the file again and builds a condition with
    // the target 3, which depth 3 meets. The pointer held here still refers to the old object.
    ScriptableObjects::UnloadAll();
    EXPECT_TRUE(ScriptableObjects::Load<ScriptableDepthCondition>("Deep")->IsSatisfied());
}

TEST_F(ScriptableRuleTest, SimpleConditionCopiesItsEditedValueForRunTime)
{
    const auto yes = ScriptableObjects::Load<ScriptableSimpleCondition>("Yes");
    ASSERT_TRUE(yes);
    EXPECT_TRUE(yes->IsSatisfied());
    // Two fields with similar names: this one is the run-time copy that answers, and m_isSatisfied
    // keeps the value read from the asset.
    yes->isSatisfied = false;
    EXPECT_FALSE(yes->IsSatisfied());
    EXPECT_TRUE(yes->m_isSatisfied);
    EXPECT_FALSE(ScriptableObjects::Load<ScriptableSimpleCondition>("No")->IsSatisfied());
}

TEST_F(ScriptableRuleTest, CompositeAssetsForwardToTheirRunTimeComposite)
{
    // The null at index 1 is skipped when the composite is evaluated, so the answer rests on "Yes"
    // and "Deep": 5 >= 3 holds, 1 >= 3 does not.
    m_resources.Write("AllOf", R"({"type": "ScriptableCompositeCondition", "m_satisfiedWhen": "ALL",
                                   "m_conditions": ["Yes", null, "Deep"]})");
    // Both null and an empty path give an absent entry. The mode is left out and acts as ANY, for
    // which two absent entries are not satisfied.
    m_resources.Write("AnyOfNone", R"({"type": "ScriptableCompositeCondition", "m_conditions": [null, ""]})");
    const auto all = ScriptableObjects::Load<ScriptableCompositeCondition>("AllOf");
    const auto anyOfNone = ScriptableObjects::Load<ScriptableCompositeCondition>("AnyOfNone");
    ASSERT_TRUE(all && anyOfNone);
    EXPECT_EQ(all->satisfiedWhen(), ESatisfiedWhen::ALL);
    DepthCondition::depth = 5;
    EXPECT_TRUE(all->IsSatisfied());
    DepthCondition::depth = 1;
    EXPECT_FALSE(all->IsSatisfied());
    EXPECT_FALSE(anyOfNone->IsSatisfied());
    // Clearing turns the answer from false to true, because a composite without entries is
    // satisfied while one with only absent entries under ANY is not.
    anyOfNone->conditions().clear(); // the run-time list; the edited one keeps its entries
    EXPECT_TRUE(anyOfNone->IsSatisfied());
    EXPECT_EQ(anyOfNone->m_conditions.size(), 2u);

    Errors errors;
    // Validation is stricter than evaluation: the null entry that was skipped above is an error
    // here. The index counts from 0.
    EXPECT_FALSE(all->IsValid(errors));
    EXPECT_EQ(errors, (Errors{"Condition at index 1 is null"}));
    // Loads the object the composite already refers to, so lowering its flag changes the
    // composite's next validation too.
    ScriptableObjects::Load<ScriptableDepthCondition>("Deep")->valid = false;
    errors.clear();
    EXPECT_FALSE(all->IsValid(errors));
    EXPECT_EQ(errors, (Errors{"Condition at index 1 is null", "Condition at index 2 has some errors"}));
}

struct ValidationCase
{
    const char* rule;
    Errors errors;
};

TEST_F(ScriptableRuleTest, RuleValidationNamesEachProblem)
{
    // This condition loads but is invalid. The rule reports only that its condition has errors and
    // doesn't pass on the inner message about the null entry.
    m_resources.Write("Broken", R"({"type": "ScriptableCompositeCondition", "m_conditions": [null]})");
    // An empty action list and a missing one are told apart: [] asks for at least 1 action, while
    // a missing or null member is reported as null. A path that leads to no asset counts as a null
    // condition. Positions count from 0, so the null in second place is position 1.
    const ValidationCase cases[] = {
        {R"({"type": "ScriptableRule", "m_condition": "Yes", "m_actions": ["Act"]})", {}},
        {R"({"type": "ScriptableRule", "m_condition": "Yes", "m_actions": []})",
         {"At least 1 action is required"}},
        {R"({"type": "ScriptableRule", "m_condition": "Yes"})", {"Actions is null"}},
        {R"({"type": "ScriptableRule", "m_actions": ["Act"]})", {"Condition is null"}},
        {R"({"type": "ScriptableRule", "m_condition": "Broken", "m_actions": ["Act", null, "Act"]})",
         {"Condition has errors", "Action at position 1 is null"}},
        {R"({"type": "ScriptableRule", "m_condition": "Nowhere", "m_actions": null})",
         {"Condition is null", "Actions is null"}},
    };
    int index = 0;
    for (const ValidationCase& c : cases)
    {
        SCOPED_TRACE(c.rule);
        const std::string path = "Rule" + std::to_string(index++);
        m_resources.Write(path, c.rule);
        const auto rule = ScriptableObjects::Load<ScriptableRule>(path);
        ASSERT_TRUE(rule);
        // The list starts with a message to show that validation appends to it, and that the
        // result depends on the rule's own problems and not on whether the list is empty.
        Errors errors{"an earlier message"};
        EXPECT_EQ(rule->IsValid(errors), c.errors.empty());
        Errors expected{"an earlier message"};
        expected.insert(expected.end(), c.errors.begin(), c.errors.end());
        EXPECT_EQ(errors, expected);
    }
}

TEST_F(ScriptableRuleTest, RuleAssetForwardsToItsRunTimeRule)
{
    // The same action is listed twice, so one callback runs twice in each trigger.
    m_resources.Write("Rule",
                      R"({"type": "ScriptableRule", "m_condition": "No", "m_actions": ["Act", "Act"]})");
    const auto rule = ScriptableObjects::Load<ScriptableRule>("Rule");
    ASSERT_TRUE(rule);
    int runs = 0;
    // The rule is already loaded, yet the callback reaches it, because this load returns the
    // object that its list refers to.
    ScriptableObjects::Load<ScriptableSimpleAction>("Act")->action = [&] { ++runs; };
    EXPECT_FALSE(rule->canBeTriggered());
    EXPECT_FALSE(rule->TryTrigger());
    EXPECT_EQ(runs, 0);

    // A new condition reaches only the run-time rule.
    const auto yes = ScriptableObjects::Load<AScriptableCondition>("Yes");
    // The change affects triggering, while condition() goes on returning the asset's edited "No".
    // The trigger then runs the action twice but counts as one.
    rule->SetCondition(yes);
    EXPECT_EQ(rule->condition(), ScriptableObjects::Load<AScriptableCondition>("No"));
    EXPECT_TRUE(rule->TryTrigger());
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(rule->timesTriggered(), 1);

    // The run-time action list is a copy of the edited one.
    rule->actions().pop_back();
    // One entry is gone from the run-time list, so the next trigger adds a single run and the
    // total goes from 2 to 3. The edited list still has both.
    EXPECT_EQ(rule->m_actions->size(), 2u);
    EXPECT_TRUE(rule->TryTrigger());
    EXPECT_EQ(runs, 3);
}

TEST_F(ScriptableRuleTest, SimpleActionsWithoutACallbackWriteAnErrorAndTheRuleGoesOn)
{
    m_resources.Write("AsyncAct", R"({"type": "ScriptableSimpleAsyncAction"})");
    m_resources.Write(
        "Rule", R"({"type": "ScriptableRule", "m_condition": "Yes", "m_actions": ["Act", "AsyncAct"]})");
    const auto rule = ScriptableObjects::Load<ScriptableRule>("Rule");
    ASSERT_TRUE(rule);
    // A missing callback is logged and not thrown, so the walk reaches the second action and the
    // run counts. That makes two errors, one for each action.
    EXPECT_TRUE(rule->TryTrigger());
    EXPECT_TRUE(m_log.Contains("ScriptableSimpleAction 'Act' has a null action!"));
    EXPECT_TRUE(m_log.Contains("ScriptableSimpleAsyncAction 'AsyncAct' has a null action!"));
    EXPECT_EQ(m_log.Count(Engine::LogLevel::Error), 2);
    EXPECT_EQ(rule->timesTriggered(), 1);

    // Neither action has anything to wait for, so the task is complete on return. That is why this
    // fixture needs no world to advance frames.
    const Engine::Task<bool> task = rule->TryTriggerAsync();
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_TRUE(task.Result());
}

TEST_F(ScriptableRuleTest, AssetsWithBadMembersDoNotLoad)
{
    // Four ways to fail: an unknown enum name, a string where a list is expected, a type that
    // isn't registered, and no type at all.
    const char* bad[] = {
        R"({"type": "ScriptableDepthCondition", "m_compareMethod": "BIGGER"})",
        R"({"type": "ScriptableCompositeCondition", "m_conditions": "Yes"})",
        R"({"type": "NoSuchType"})",
        R"({"m_isSatisfied": true})",
    };
    int index = 0;
    for (const char* text : bad)
    {
        SCOPED_TRACE(text);
        const std::string path = "Bad" + std::to_string(index++);
        m_resources.Write(path, text);
        // Clears what the earlier rows logged, so the count of 1 belongs to this row alone.
        m_log.Clear();
        EXPECT_FALSE(ScriptableObjects::Load<AScriptableCondition>(path));
        EXPECT_EQ(m_log.Count(Engine::LogLevel::Error), 1);
        // The failure is remembered for the path: a second load yields null again without another
        // log entry.
        EXPECT_FALSE(ScriptableObjects::Load<AScriptableCondition>(path)); // reported once
        EXPECT_EQ(m_log.Count(Engine::LogLevel::Error), 1);
    }
    // Of another type than asked for.
    EXPECT_FALSE(ScriptableObjects::Load<ScriptableRule>("Yes"));
}

} // namespace
