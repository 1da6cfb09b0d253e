/*
 * Exercises a registry that groups live components by exact type and hands them out in
 * registration order. Ship and Health enter it through Game::Track as they awake, while Untracked
 * goes in and out only by direct calls, so a test controls each change. A running enumerator locks
 * its group: additions and removals wait until the last enumerator is released, and otherwise
 * apply at once. The groups are static and shared by the tests, so the fixture clears them after
 * each one.
 */
#include "GameModules/Frame/ObjectTracker.h"

#include "Engine/Core/World.h"
#include "GameModules/Frame/TrackedObject.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace
{

using Engine::GameObject;
using Game::ObjectTracker;

// Registers itself when its object is created, as match components do.
struct Ship final : Engine::Component
{
    void Awake() override { Game::Track(*this); }
};
struct Health final : Engine::Component
{
    void Awake() override { Game::Track(*this); }
};
struct Untracked final : Engine::Component
{
};

class ObjectTrackerTest : public Testing::WorldTest
{
protected:
    // Runs before the WorldTest base is torn down, so no group carries entries of this test's
    // world into the next test.
    ~ObjectTrackerTest() override { ObjectTracker::Clear(); }

    static Ship& MakeShip(const char* name = "ship")
    {
        GameObject& object = GameObject::Create(name);
        // Gives the same object a second tracked type, so each ship also adds one entry to the
        // Health group.
        object.AddComponent<Health>();
        return object.AddComponent<Ship>();
    }
    static std::vector<Ship*> Ships() { return ObjectTracker::Get<Ship>().ToList(); }
};

TEST_F(ObjectTrackerTest, ComponentsAreGroupedByExactTypeInRegistrationOrder)
{
    Ship& a = MakeShip("a");
    Ship& b = MakeShip("b");
    EXPECT_EQ(Ships(), (std::vector<Ship*>{&a, &b}));
    EXPECT_EQ(ObjectTracker::Count<Health>(), 2);
    EXPECT_EQ(ObjectTracker::GetAny<Ship>(), &a);
    EXPECT_TRUE(ObjectTracker::Exists<Ship>());
    const auto types = ObjectTracker::GetKnownTypes();
    // Searched rather than compared as a whole, because Health is known too and the order of the
    // types is not part of the check.
    EXPECT_NE(std::find(types.begin(), types.end(), Engine::TypeKeyOf<Ship>()), types.end());
}

TEST_F(ObjectTrackerTest, APreparedGroupIsEmptyUntilItsFirstObjectAndPreparingAgainKeepsIt)
{
    ObjectTracker::Prepare(Engine::TypeKeyOf<Ship>());
    EXPECT_EQ(ObjectTracker::Count<Ship>(), 0);
    EXPECT_FALSE(ObjectTracker::Exists<Ship>());
    EXPECT_EQ(ObjectTracker::GetAny<Ship>(), nullptr);

    Ship& a = MakeShip("a");
    // Prepared again between two additions: if this made a fresh group, a would be missing from
    // the list below.
    ObjectTracker::Prepare(Engine::TypeKeyOf<Ship>());
    Ship& b = MakeShip("b");
    EXPECT_EQ(Ships(), (std::vector<Ship*>{&a, &b}));
}

TEST_F(ObjectTrackerTest, UnknownTypeIteratesNothing)
{
    int visited = 0;
    // Both branches add 1, so even a null entry would be counted and fail the test.
    for (Untracked* u : ObjectTracker::Get<Untracked>())
        visited += u ? 1 : 1;
    EXPECT_EQ(visited, 0);
    EXPECT_EQ(ObjectTracker::GetAny<Untracked>(), nullptr);
    EXPECT_EQ(ObjectTracker::Count<Untracked>(), 0);
    EXPECT_FALSE(ObjectTracker::Exists<Untracked>());
    // Removing from a type that was never added to has to be harmless and leave the count at 0.
    ObjectTracker::Remove(GameObject::Create("x").AddComponent<Untracked>(), Engine::TypeKeyOf<Untracked>());
    EXPECT_EQ(ObjectTracker::Count<Untracked>(), 0);
}

TEST_F(ObjectTrackerTest, DestroyAndCreateDuringIterationAreDeferred)
{
    Ship& a = MakeShip("a");
    Ship& b = MakeShip("b");
    Ship& c = MakeShip("c");
    Engine::Ref<Ship> created;
    std::vector<Ship*> visited;
    for (Ship* ship : ObjectTracker::Get<Ship>())
    {
        visited.push_back(ship);
        if (ship == &a)
        {
            // b dies while the loop stands on a. Its entry stays in place, but the loop must step
            // over it, so only a and c are visited.
            Engine::DestroyImmediate(b.GetGameObject());
            // This ship's own Track call falls inside the loop, so its entry is queued: the count
            // of 3 below is a, the dead b and c, without the new one.
            created = &MakeShip("new");
            EXPECT_EQ(ObjectTracker::Count<Ship>(), 3); // the dead entry stays while locked
            EXPECT_EQ(ObjectTracker::GetAny<Ship>(), &a);
        }
    }
    EXPECT_EQ(visited, (std::vector<Ship*>{&a, &c}));
    // With the lock gone the dead b is dropped and the queued ship goes to the end.
    EXPECT_EQ(Ships(), (std::vector<Ship*>{&a, &c, created.Get()}));
    EXPECT_EQ(ObjectTracker::Count<Ship>(), 3);
}

TEST_F(ObjectTrackerTest, NestedIterationsApplyQueuedChangesWhenTheOuterEnds)
{
    Ship& a = MakeShip("a");
    Ship& b = MakeShip("b");
    int outerSteps = 0;
    for (Ship* outer : ObjectTracker::Get<Ship>())
    {
        ++outerSteps;
        // Each inner loop takes and releases a lock of its own while the outer one still holds the
        // group. Only the pair a, a creates a ship, so exactly one addition is queued.
        for (Ship* inner : ObjectTracker::Get<Ship>())
            if (outer == &a && inner == &a)
                (void)MakeShip("late");
        // Still queued after the inner loop ended.
        EXPECT_EQ(ObjectTracker::Count<Ship>(), 2);
    }
    // The late ship joins after the outer loop has finished, so it adds no third step.
    EXPECT_EQ(outerSteps, 2);
    EXPECT_EQ(ObjectTracker::Count<Ship>(), 3);
    (void)b;
}

TEST_F(ObjectTrackerTest, DuplicateAddsLeaveOneEntryLockedOrNot)
{
    Ship& a = MakeShip("a");
    const Engine::TypeKey type = Engine::TypeKeyOf<Ship>();
    // Awake has already tracked a, so this is a second addition to an unlocked group.
    ObjectTracker::Add(a, type);
    EXPECT_EQ(ObjectTracker::Count<Ship>(), 1);

    Untracked& u = GameObject::Create("u").AddComponent<Untracked>();
    const Engine::TypeKey untracked = Engine::TypeKeyOf<Untracked>();
    ObjectTracker::Add(u, untracked);
    {
        // Holding the enumerator keeps the group locked to the end of this block. Both queued
        // additions of u must then fold into the entry it already has.
        auto enumerator = ObjectTracker::Get<Untracked>().GetEnumerator();
        ObjectTracker::Add(u, untracked);
        ObjectTracker::Add(u, untracked);
        ObjectTracker::Remove(a, untracked); // never added to this group: changes nothing
    }
    EXPECT_EQ(ObjectTracker::Count<Untracked>(), 1);
    EXPECT_EQ(ObjectTracker::GetAny<Untracked>(), &u);
}

TEST_F(ObjectTrackerTest, LeavingALoopEarlyOrByExceptionUnlocks)
{
    Ship& a = MakeShip("a");
    // Leaving by break, or by the exception below, destroys the enumerator hidden in the loop, and
    // that must release the lock.
    for (Ship* ship : ObjectTracker::Get<Ship>())
        if (ship)
            break;
    try
    {
        for (Ship* ship : ObjectTracker::Get<Ship>())
            if (ship)
                throw std::runtime_error("leave");
    }
    catch (const std::runtime_error&)
    {
    }
    // Had either loop kept its lock, this removal would be queued and the count would still be 1.
    Engine::DestroyImmediate(a.GetGameObject());
    EXPECT_EQ(ObjectTracker::Count<Ship>(), 0); // applied at once: nothing is locked
}

TEST_F(ObjectTrackerTest, DisposeReleasesTheLockOnceAndClearKeepsRunningLoopsValid)
{
    Ship& a = MakeShip("a");
    auto enumerator = ObjectTracker::Get<Ship>().GetEnumerator();
    ASSERT_TRUE(enumerator.MoveNext());
    EXPECT_EQ(enumerator.Current(), &a);
    // Clears the group under an enumerator that stands on a. The next MoveNext has to answer false
    // instead of reading an entry that is gone.
    ObjectTracker::Clear(Engine::TypeKeyOf<Ship>());
    EXPECT_EQ(ObjectTracker::Count<Ship>(), 0);
    EXPECT_FALSE(enumerator.MoveNext());
    enumerator.Dispose();
    // The second Dispose must change nothing. Releasing a lock twice would upset the count that
    // later loops depend on, so b is added and listed afterwards.
    enumerator.Dispose();
    Ship& b = MakeShip("b");
    EXPECT_EQ(Ships(), (std::vector<Ship*>{&b}));
}

// Removals leave holes that are compacted later: through many of them, iteration keeps
// registration order and counts only what is registered.
TEST_F(ObjectTrackerTest, ManyAdditionsAndRemovalsKeepOrderAndCount)
{
    const Engine::TypeKey type = Engine::TypeKeyOf<Untracked>();
    std::vector<Untracked*> all;
    for (int i = 0; i < 300; ++i)
    {
        all.push_back(&GameObject::Create("u").AddComponent<Untracked>());
        ObjectTracker::Add(*all.back(), type);
    }
    std::vector<Untracked*> expected;
    // Indices 1, 4, 7 up to 298 are removed, 100 of the 300, which leaves the 200 counted below.
    for (size_t i = 0; i < all.size(); ++i)
        if (i % 3 == 1)
            ObjectTracker::Remove(Engine::Ref<Engine::Component>(*all[i]), type);
        else
            expected.push_back(all[i]);
    ObjectTracker::Remove(Engine::Ref<Engine::Component>(*all[1]), type); // already gone: nothing
    EXPECT_EQ(ObjectTracker::Count(type), 200);
    EXPECT_EQ(ObjectTracker::Get<Untracked>().ToList(), expected);

    // Back in, at the end; a second addition of a present one changes nothing.
    ObjectTracker::Add(*all[1], type);
    // all[0] was never removed, so this addition is a duplicate: only all[1] comes back, at the
    // end, making 201.
    ObjectTracker::Add(*all[0], type);
    expected.push_back(all[1]);
    EXPECT_EQ(ObjectTracker::Count(type), 201);
    EXPECT_EQ(ObjectTracker::Get<Untracked>().ToList(), expected);
    EXPECT_EQ(ObjectTracker::GetAny<Untracked>(), all[0]);

    for (Untracked* u : expected)
        ObjectTracker::Remove(Engine::Ref<Engine::Component>(*u), type);
    EXPECT_EQ(ObjectTracker::Count(type), 0);
    EXPECT_EQ(ObjectTracker::GetAny<Untracked>(), nullptr);
}

TEST_F(ObjectTrackerTest, EntryDestroyedWithoutRemovalIsSkippedAndDropped)
{
    Untracked& u = GameObject::Create("u").AddComponent<Untracked>();
    Untracked& v = GameObject::Create("v").AddComponent<Untracked>();
    ObjectTracker::Add(u, Engine::TypeKeyOf<Untracked>());
    ObjectTracker::Add(v, Engine::TypeKeyOf<Untracked>());
    // These components have no companion to take them out, so the dead u keeps its entry and
    // GetAny has to pass over it to v.
    Engine::DestroyImmediate(u.GetGameObject());
    EXPECT_EQ(ObjectTracker::GetAny<Untracked>(), &v);
    Untracked& w = GameObject::Create("w").AddComponent<Untracked>();
    ObjectTracker::Add(w, Engine::TypeKeyOf<Untracked>());
    // After the addition the count is v and w; the dead u no longer takes part.
    EXPECT_EQ(ObjectTracker::Count<Untracked>(), 2);
}

// Compaction drops entries that died in place and those removed, and renumbers the rest:
// each survivor is still found (and removed) by its handle afterwards.
TEST_F(ObjectTrackerTest, CompactionKeepsEverySurvivorFindable)
{
    const Engine::TypeKey type = Engine::TypeKeyOf<Untracked>();
    std::vector<Untracked*> all;
    for (int i = 0; i < 120; ++i)
    {
        all.push_back(&GameObject::Create("u").AddComponent<Untracked>());
        ObjectTracker::Add(*all.back(), type);
    }
    std::vector<Untracked*> survivors;
    // Of 120 entries, 30 die in place, 30 are removed and the 60 with remainder 2 or 3 survive.
    for (size_t i = 0; i < all.size(); ++i)
        if (i % 4 == 0)
            Engine::DestroyImmediate(all[i]->GetGameObject()); // dies without removal
        else if (i % 4 == 1)
            ObjectTracker::Remove(Engine::Ref<Engine::Component>(*all[i]), type);
        else
            survivors.push_back(all[i]);
    // More changes than half the entries: the pool has compacted at least once.
    EXPECT_EQ(ObjectTracker::Get<Untracked>().ToList(), survivors);
    // Removes every other survivor, 30 of 60. A handle that still led to an index from before the
    // renumbering would take out the wrong entry, and the list of the rest would differ.
    for (size_t i = 0; i < survivors.size(); i += 2)
        ObjectTracker::Remove(Engine::Ref<Engine::Component>(*survivors[i]), type);
    std::vector<Untracked*> left;
    for (size_t i = 1; i < survivors.size(); i += 2)
        left.push_back(survivors[i]);
    EXPECT_EQ(ObjectTracker::Get<Untracked>().ToList(), left);
    EXPECT_EQ(ObjectTracker::Count(type), static_cast<int32_t>(left.size()));
    for (Untracked* u : left)
        ObjectTracker::Remove(Engine::Ref<Engine::Component>(*u), type);
    EXPECT_EQ(ObjectTracker::Count(type), 0);
}

} // namespace
