/*
 * Exercises rules, which join one condition to a list of actions, and the compare and composite
 * conditions that can feed them. TryTrigger asks the condition, walks the actions in order and
 * counts the run once the walk has ended; TryTriggerAsync does the same but waits for asynchronous
 * actions. The test conditions count how often they are asked and the actions write words to a
 * log, so the cases can check order and number of calls as well as results. The asynchronous cases
 * advance frames by hand, since nothing resumes between them.
 */
#include "TarnModules/RuleSystem/Rule.h"

#include "Engine/Async/TaskScheduler.h"
#include "TarnModules/RuleSystem/Actions.h"
#include "TarnModules/RuleSystem/Conditions.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using namespace TarnModules::RuleSystem;

// A condition whose answer the test sets, counting how often it was asked.
class SetCondition final : public ICondition
{
public:
    explicit SetCondition(bool value) : value(value) {}
    bool value;
    int asked = 0;
    [[nodiscard]] bool IsSatisfied() override
    {
        // Counting inside the query reveals early stops: an entry whose count is still 0 was never
        // reached.
        ++asked;
        return value;
    }
};

// Supplies only the current value. The inherited IsSatisfied compares it with targetValue in the
// way compareMethod says.
class IntCompare final : public ACompareCondition<int>
{
public:
    int current = 0;
    [[nodiscard]] int GetCurrentValue() override { return current; }
};

// The action keeps a reference to the log but its own copy of the text. The log must therefore
// outlive the action, which is why the tests declare it before the rule.
std::shared_ptr<SimpleAction> Append(std::vector<std::string>& log, std::string text)
{
    return std::make_shared<SimpleAction>([&log, text] { log.push_back(text); });
}

TEST(RuleTest, AFalseConditionRunsNothingButTriggerStillRunsEverything)
{
    std::vector<std::string> log;
    // The null entry between the two actions is skipped and doesn't end the walk, so "b" still
    // runs.
    Rule<> rule(std::make_shared<SetCondition>(false), {Append(log, "a"), nullptr, Append(log, "b")});
    EXPECT_FALSE(rule.canBeTriggered());
    EXPECT_FALSE(rule.TryTrigger());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(rule.timesTriggered(), 0);
    // Trigger passes over the condition and leaves the counter alone: both actions run, yet
    // timesTriggered stays 0.
    rule.Trigger();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(rule.timesTriggered(), 0);

    // The counter rises only through TryTrigger, to 2. The log ends with 6 words: 2 from Trigger
    // and 2 from each of the two runs here.
    rule.condition = std::make_shared<SetCondition>(true);
    EXPECT_TRUE(rule.TryTrigger());
    EXPECT_TRUE(rule.TryTrigger());
    EXPECT_EQ(rule.timesTriggered(), 2);
    EXPECT_EQ(log.size(), 6u);
}

TEST(RuleTest, ConditionIsAskedOnceAndActionsMayChangeWhatItReads)
{
    auto condition = std::make_shared<SetCondition>(true);
    std::vector<std::string> log;
    // The first action turns the condition false, and the second still runs. The answer is taken
    // once before the walk and isn't checked again between actions.
    Rule<> rule(condition,
                {std::make_shared<SimpleAction>([&] { condition->value = false; }), Append(log, "after")});
    EXPECT_TRUE(rule.TryTrigger());
    EXPECT_EQ(condition->asked, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"after"}));
}

TEST(RuleTest, AnActionMayReplaceTheListWhileItRuns)
{
    std::vector<std::string> log;
    // The rule is created empty and filled afterwards because its action refers to the rule
    // itself.
    Rule<> rule;
    rule.condition = std::make_shared<TrueCondition>();
    // The running action replaces the whole list (itself included); the walk goes on with the
    // new list from the next index.
    rule.actions = {std::make_shared<SimpleAction>(
        [&]
        {
            log.push_back("replacing");
            // Index 0 has already run, so the walk continues at index 1 and "new first" is never
            // executed. The assignment also drops the list's reference to the running action, so
            // the walk must hold one of its own until the action returns.
            rule.actions = {Append(log, "new first"), Append(log, "new second"), Append(log, "new third")};
        })};
    EXPECT_TRUE(rule.TryTrigger());
    EXPECT_EQ(log, (std::vector<std::string>{"replacing", "new second", "new third"}));
}

TEST(RuleTest, AThrowingActionPropagatesAndIsNotCounted)
{
    std::vector<std::string> log;
    Rule<> rule(
        std::make_shared<TrueCondition>(),
        {std::make_shared<SimpleAction>([] { throw std::runtime_error("broken"); }), Append(log, "later")});
    // The exception reaches the caller unchanged. The later action isn't run, and the counter
    // stays 0 because it is raised only after a complete walk.
    EXPECT_THROW(rule.TryTrigger(), std::runtime_error);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(rule.timesTriggered(), 0);
    // A rule without a condition counts as misuse: the question throws instead of answering true
    // or false.
    Rule<> withoutCondition;
    EXPECT_THROW((void)withoutCondition.canBeTriggered(), std::logic_error);
}

struct CompareCase
{
    ECompareMethod method;
    int current;
    int target;
    bool satisfied;
};

TEST(CompareConditionTest, EachMethodTestsTheOrderOfCurrentAgainstTarget)
{
    using enum ECompareMethod;
    // Each method has one row that holds and one that fails. The pair 3 and 3 separates the strict
    // methods from those that include equality: GREATER_THAN fails on it and
    // GREATER_THAN_OR_EQUAL_TO holds.
    const CompareCase cases[] = {
        {EQUAL_TO, 3, 3, true},
        {EQUAL_TO, 2, 3, false},
        {NOT_EQUAL_TO, 2, 3, true},
        {NOT_EQUAL_TO, 3, 3, false},
        {GREATER_THAN, 4, 3, true},
        {GREATER_THAN, 3, 3, false},
        {LESS_THAN, 2, 3, true},
        {LESS_THAN, 3, 3, false},
        {GREATER_THAN_OR_EQUAL_TO, 3, 3, true},
        {GREATER_THAN_OR_EQUAL_TO, 2, 3, false},
        {LESS_THAN_OR_EQUAL_TO, 3, 3, true},
        {LESS_THAN_OR_EQUAL_TO, 4, 3, false},
        {static_cast<ECompareMethod>(42), 3, 3, false}, // unknown methods never hold
        {static_cast<ECompareMethod>(-1), 3, 3, false},
    };
    for (const CompareCase& c : cases)
    {
        // The method is printed as a number because 42 and -1 have no enumerator to name.
        SCOPED_TRACE(std::to_string(static_cast<int>(c.method)) + ": " + std::to_string(c.current) + " vs " +
                     std::to_string(c.target));
        IntCompare condition;
        condition.compareMethod = c.method;
        condition.current = c.current;
        condition.targetValue = c.target;
        EXPECT_EQ(condition.IsSatisfied(), c.satisfied);
    }
}

// One composite with the answer it should give and the number of entries it may ask on the way.
// Absent entries stand for null pointers and are never counted as asked.
struct CompositeCase
{
    const char* what;
    ESatisfiedWhen when;
    std::vector<int> entries; // 1 satisfied, 0 not, -1 absent
    bool satisfied;
    int evaluated; // how many entries were asked
};

TEST(CompositeConditionTest, AnyAndAllWalkInOrderAndStopAtTheAnswer)
{
    using enum ESatisfiedWhen;
    // An empty list is satisfied in both modes, but a list of nulls is not the same as an empty
    // one: under ANY nothing in it holds, so the answer is false, while under ALL nothing fails,
    // so it is true. For {1, 0, 1} under ALL the walk ends at the second entry, so 2 are asked. An
    // unknown mode asks nobody and answers false.
    const CompositeCase cases[] = {
        {"ANY empty", ANY, {}, true, 0},
        {"ANY only absent", ANY, {-1, -1}, false, 0},
        {"ANY none holds", ANY, {0, -1, 0}, false, 2},
        {"ANY stops at the first that holds", ANY, {0, 1, 1}, true, 2},
        {"ALL empty", ALL, {}, true, 0},
        {"ALL only absent", ALL, {-1}, true, 0},
        {"ALL every one holds", ALL, {1, -1, 1}, true, 2},
        {"ALL stops at the first that fails", ALL, {1, 0, 1}, false, 2},
        {"unknown mode", static_cast<ESatisfiedWhen>(7), {1}, false, 0},
    };
    for (const CompositeCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::shared_ptr<SetCondition>> entries;
        for (const int entry : c.entries)
            entries.push_back(entry < 0 ? nullptr : std::make_shared<SetCondition>(entry == 1));
        // The composite shares the entries with the local list through its pointers, so the
        // counters can be read from that list afterwards.
        CompositeCondition<SetCondition> composite(entries, c.when);
        EXPECT_EQ(composite.IsSatisfied(), c.satisfied);
        int evaluated = 0;
        for (const auto& entry : entries)
            evaluated += entry ? entry->asked : 0;
        EXPECT_EQ(evaluated, c.evaluated);
    }
}

// The asynchronous forms run over frames of a headless world.
class RuleAsyncTest : public Testing::WorldTest
{
};

TEST_F(RuleAsyncTest, PlainActionsWaitForTheAsynchronousOnesBeforeThem)
{
    std::vector<std::string> log;
    // A coroutine lambda reaches its captures through the lambda object, so the action that stores
    // it has to live until the last resume; the local pointer sees to that.
    auto slow = std::make_shared<SimpleAsyncAction>(
        [&]() -> Engine::Task<>
        {
            log.push_back("slow started");
            co_await Engine::NextFrame();
            co_await Engine::NextFrame();
            co_await Engine::NextFrame();
            log.push_back("slow finished");
        });
    Rule<> rule(std::make_shared<TrueCondition>(), {slow, Append(log, "plain")});
    // The call runs the first action up to its first wait before returning, so "slow started" is
    // in the log before a frame has passed.
    const Engine::Task<bool> task = rule.TryTriggerAsync();
    EXPECT_EQ(log, (std::vector<std::string>{"slow started"}));
    // Two of the three awaited frames are over. The action is still waiting, so the plain action
    // behind it hasn't run and the counter is still 0.
    RunFrames(2);
    EXPECT_FALSE(task.IsCompleted());
    EXPECT_EQ(rule.timesTriggered(), 0);
    RunFrames(3);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_TRUE(task.Result());
    EXPECT_EQ(log, (std::vector<std::string>{"slow started", "slow finished", "plain"}));
    EXPECT_EQ(rule.timesTriggered(), 1);

    // With the condition false the task completes at once with false.
    rule.condition = std::make_shared<SetCondition>(false);
    // The refused run leaves the counter at 1, and no frame is needed to obtain its result.
    const Engine::Task<bool> refused = rule.TryTriggerAsync();
    ASSERT_TRUE(refused.IsCompleted());
    EXPECT_FALSE(refused.Result());
    EXPECT_EQ(rule.timesTriggered(), 1);
}

TEST_F(RuleAsyncTest, AFailingActionFailsTheTaskAndStopsTheWalk)
{
    std::vector<std::string> log;
    auto failing = std::make_shared<SimpleAsyncAction>(
        []() -> Engine::Task<>
        {
            // The failure comes after a wait, when TryTriggerAsync has already returned, so the
            // task is the only way for it to reach the caller. Result rethrows it.
            co_await Engine::NextFrame();
            throw std::runtime_error("action broke");
        });
    Rule<> rule(std::make_shared<TrueCondition>(), {failing, Append(log, "never")});
    const Engine::Task<bool> task = rule.TryTriggerAsync();
    RunFrames(3);
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_THROW(task.Result(), std::runtime_error);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(rule.timesTriggered(), 0);
}

TEST_F(RuleAsyncTest, SynchronousTriggerStartsAsynchronousActionsWithoutWaiting)
{
    std::vector<std::string> log;
    auto slow = std::make_shared<SimpleAsyncAction>(
        [&]() -> Engine::Task<>
        {
            co_await Engine::NextFrame();
            log.push_back("slow finished");
        });
    DummyAction* dummy = nullptr;
    auto dummyAction = std::make_shared<DummyAction>();
    dummy = dummyAction.get();
    Rule<> rule(std::make_shared<TrueCondition>(), {slow, Append(log, "plain"), dummyAction});
    // The synchronous call returns true while the slow action is still suspended. "plain" is
    // therefore logged first, and the dummy at the end shows that the walk went through the whole
    // list.
    EXPECT_TRUE(rule.TryTrigger());
    EXPECT_EQ(log, (std::vector<std::string>{"plain"}));
    EXPECT_TRUE(dummy->hasBeenExecuted);
    RunFrames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"plain", "slow finished"}));

    // With no callback set, ExecuteAsync must still give a task that is already completed, or a
    // rule waiting on this action would never go on.
    SimpleAsyncAction empty;
    EXPECT_TRUE(empty.ExecuteAsync().IsCompleted());
    empty.Execute(); // nothing set: nothing happens
}

} // namespace
