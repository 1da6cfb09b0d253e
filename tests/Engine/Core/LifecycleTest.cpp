/*
 * Pins down which hooks components receive, and in what order, as objects are created, switched on
 * and off, and destroyed. Recorder components append tagged hook names to one shared list; a test
 * steps the world with RunFrames and compares what Take hands back, which also empties the list
 * for the next step. Other tests count calls instead of listing them. The parameterised suite at
 * the end changes a target object in the middle of a fixed step and checks which of its components
 * still get that step's hook.
 */
#include "Engine/Core/World.h"
#include "Engine/Scenes/Templates.h"
#include "tests/Support/TestWorld.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace Engine;

namespace
{

// One list for all Recorders, so the order of calls across different components shows. The
// fixture's constructor clears it, or entries from an earlier test would leak in.
std::vector<std::string> g_calls;

class Recorder : public Component
{
public:
    explicit Recorder(std::string tag = "r") : m_tag(std::move(tag)) {}
    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Record("Start"); }
    void FixedUpdate() override { Record("FixedUpdate"); }
    void Update() override
    {
        // Recorded before the callback runs, so a callback that clears g_calls drops this entry as
        // well.
        Record("Update");
        if (onUpdate)
            onUpdate();
    }
    void LateUpdate() override { Record("LateUpdate"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }

    // Optional; lets a test act on the world from inside a running Update.
    std::function<void()> onUpdate;

private:
    void Record(const char* hook) { g_calls.push_back(m_tag + "." + hook); }
    std::string m_tag;
};

class LifecycleTest : public Testing::WorldTest
{
protected:
    LifecycleTest() { g_calls.clear(); }
    static std::vector<std::string> Take()
    {
        std::vector<std::string> calls;
        // The swap leaves g_calls empty, so the next Take reports only what happened since this
        // one.
        calls.swap(g_calls);
        return calls;
    }
};

using Calls = std::vector<std::string>;

TEST_F(LifecycleTest, AddComponentWakesAtOnceAndStartsOnTheNextFrame)
{
    GameObject::Create("a").AddComponent<Recorder>("a");
    EXPECT_EQ(Take(), (Calls{"a.Awake", "a.OnEnable"}));
    RunFrames(1);
    // One frame of RunFrames holds one fixed step, hence a single FixedUpdate, and Start comes
    // ahead of it.
    EXPECT_EQ(Take(), (Calls{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    RunFrames(1);
    EXPECT_EQ(Take(), (Calls{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, InstantiateFromUpdateStartsNextFrameAndBuildsTheWholeTreeFirst)
{
    Templates::Register("Test/Pair",
                        [](GameObject& root)
                        {
                            root.AddComponent<Recorder>("parent");
                            GameObject::Create("child", &root.GetTransform()).AddComponent<Recorder>("child");
                            // Nothing of the tree may be awake while it is still being built.
                            g_calls.push_back(g_calls.empty() ? "built-quietly" : "woke-too-early");
                        });
    auto& spawner = GameObject::Create("spawner").AddComponent<Recorder>("s");
    RunFrames(1);
    Take();
    bool spawned = false;
    spawner.onUpdate = [&]
    {
        // The callback runs again in the next frame, and the flag keeps that from spawning a
        // second pair.
        if (!spawned)
        {
            spawned = true;
            // Drops what this frame has recorded so far, s.Update included. The builder then finds
            // the list empty unless a hook of the new tree ran too early, which is how it tells
            // the two cases apart.
            g_calls.clear();
            Instantiate(Templates::Load("Test/Pair"));
        }
    };
    RunFrames(1);
    const Calls frame = Take();
    // Awake/OnEnable inside Instantiate, after the builder; no Update for the new ones yet.
    EXPECT_EQ(frame, (Calls{"built-quietly", "parent.Awake", "parent.OnEnable", "child.Awake",
                            "child.OnEnable", "s.LateUpdate"}));
    RunFrames(1);
    const Calls next = Take();
    // In their first full frame the new components start before anything else is recorded, the
    // parent ahead of the child.
    EXPECT_EQ(next[0], "parent.Start");
    EXPECT_EQ(next[1], "child.Start");
}

TEST_F(LifecycleTest, DestroyFromUpdateTakesEffectAtTheEndOfTheFrame)
{
    auto& a = GameObject::Create("a").AddComponent<Recorder>("a");
    auto& b = GameObject::Create("b").AddComponent<Recorder>("b");
    // A Ref instead of the plain reference, because the object is gone by the time of the last
    // check.
    Ref<GameObject> bObject(&b.GetGameObject());
    RunFrames(1);
    Take();
    a.onUpdate = [&]
    {
        if (bObject)
            Destroy(*bObject);
    };
    RunFrames(1);
    // b still updates and late-updates in the frame it was destroyed, then goes.
    EXPECT_EQ(Take(), (Calls{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update", "a.LateUpdate",
                             "b.LateUpdate", "b.OnDisable", "b.OnDestroy"}));
    EXPECT_FALSE(bObject);
}

TEST_F(LifecycleTest, DeactivateAndReactivateCallsDisableEnableButNotAwakeOrStartAgain)
{
    GameObject& parent = GameObject::Create("p");
    parent.AddComponent<Recorder>("p");
    GameObject::Create("c", &parent.GetTransform()).AddComponent<Recorder>("c");
    RunFrames(1);
    Take();
    // Only the parent is switched, yet the child's component gets OnDisable too, after the
    // parent's. The hooks run inside SetActive, with no frame needed.
    parent.SetActive(false);
    EXPECT_EQ(Take(), (Calls{"p.OnDisable", "c.OnDisable"}));
    RunFrames(1);
    EXPECT_TRUE(Take().empty()) << "inactive objects get no hooks";
    parent.SetActive(true);
    EXPECT_EQ(Take(), (Calls{"p.OnEnable", "c.OnEnable"}));
    RunFrames(1);
    EXPECT_EQ(Take(), (Calls{"p.FixedUpdate", "c.FixedUpdate", "p.Update", "c.Update", "p.LateUpdate",
                             "c.LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectCreatedInactiveWakesOnlyWhenActivated)
{
    GameObject& go = GameObject::Create("x");
    // Must come before AddComponent, which would otherwise wake the component at once.
    go.SetActive(false);
    go.AddComponent<Recorder>("x");
    RunFrames(2);
    EXPECT_TRUE(Take().empty());
    go.SetActive(true);
    // Awake was held back while the object was inactive and now runs inside SetActive. Start isn't
    // in the list, as no frame has run since.
    EXPECT_EQ(Take(), (Calls{"x.Awake", "x.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentNeverStartsUntilEnabled)
{
    auto& r = GameObject::Create("x").AddComponent<Recorder>("x");
    r.SetEnabled(false);
    // Discards the hooks from adding and disabling the component, so the check below sees only the
    // two frames.
    Take();
    RunFrames(2);
    EXPECT_TRUE(Take().empty());
    r.SetEnabled(true);
    RunFrames(1);
    // Awake isn't repeated, since it ran when the component was added. Start was still owed and
    // comes in the first frame after enabling.
    EXPECT_EQ(Take(), (Calls{"x.OnEnable", "x.Start", "x.FixedUpdate", "x.Update", "x.LateUpdate"}));
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime)
{
    GameObject& go = GameObject::Create("x");
    Ref<GameObject> ref(&go);
    World().Destroy(go, 0.5f);
    // 0.4 s falls short of the 0.5 s delay; the 0.2 s that follow bring the total to 0.6 s and
    // pass it.
    RunSeconds(0.4);
    EXPECT_TRUE(ref);
    RunSeconds(0.2);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyImmediateInvalidatesRefsAtOnceIncludingChildrenAndComponents)
{
    GameObject& parent = GameObject::Create("p");
    GameObject& child = GameObject::Create("c", &parent.GetTransform());
    Ref<Recorder> component(&child.AddComponent<Recorder>("c"));
    Ref<Transform> childTransform(&child.GetTransform());
    Take();
    DestroyImmediate(parent);
    // Only the parent was named, and no frame has run yet, but refs to the child's parts already
    // test false.
    EXPECT_FALSE(component);
    EXPECT_FALSE(childTransform);
    // The parent carries no Recorder, so the list holds the child's hooks alone.
    EXPECT_EQ(Take(), (Calls{"c.OnDisable", "c.OnDestroy"}));
    RunFrames(1); // memory released at the end of the frame: ASan proves nothing dangles
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject)
{
    GameObject& go = GameObject::Create("x");
    Ref<Recorder> r(&go.AddComponent<Recorder>("x"));
    Destroy(*r);
    EXPECT_TRUE(r) << "destruction waits for the end of the frame";
    RunFrames(1);
    EXPECT_FALSE(r);
    EXPECT_EQ(go.GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(Ref<GameObject>(&go));
}

TEST_F(LifecycleTest, ThrowingHookIsLoggedAndOthersStillRun)
{
    struct Thrower : Component
    {
        void Update() override { throw std::runtime_error("boom"); }
    };
    // Created first so that the throw comes before a's turn; otherwise a.Update would prove
    // nothing about carrying on after it.
    GameObject::Create("t").AddComponent<Thrower>();
    GameObject::Create("a").AddComponent<Recorder>("a");
    RunFrames(1);
    EXPECT_TRUE(m_log.Contains("boom"));
    // One frame means one Update, so one throw and one log entry.
    EXPECT_EQ(m_log.Count(LogLevel::Exception), 1);
    const Calls calls = Take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "a.Update"), calls.end());
}

TEST_F(LifecycleTest, ApplicationPauseReachesActiveComponents)
{
    struct Pausable : Component
    {
        std::vector<bool> seen;
        void OnApplicationPause(bool paused) override { seen.push_back(paused); }
    };
    auto& p = GameObject::Create("p").AddComponent<Pausable>();
    // Both changes are queued before the frame and delivered within it, in the order they were
    // queued.
    Backend().QueuePause(true, 10.0);
    Backend().QueuePause(false);
    const float before = Time::RealtimeSinceStartup();
    RunFrames(1);
    EXPECT_EQ(p.seen, (std::vector<bool>{true, false}));
    // The 10 s queued with the pause plus 0.02 s for the single frame.
    EXPECT_NEAR(Time::RealtimeSinceStartup() - before, 10.02, 1e-3);
}

} // namespace

namespace
{

class HookListTest : public Testing::WorldTest
{
};

TEST_F(HookListTest, ComponentsWithoutAHookStopBeingAskedButOthersStillAre)
{
    struct OnlyUpdates : Component
    {
        int updates = 0;
        void Update() override { ++updates; }
    };
    struct Counting : Component
    {
        int fixed = 0, late = 0;
        void FixedUpdate() override { ++fixed; }
        void LateUpdate() override { ++late; }
    };
    GameObject& go = GameObject::Create("x");
    auto& updates = go.AddComponent<OnlyUpdates>();
    auto& counting = go.AddComponent<Counting>();
    RunFrames(5);
    EXPECT_EQ(updates.updates, 5);
    EXPECT_EQ(counting.fixed, 5);
    EXPECT_EQ(counting.late, 5);
    // Disabled and enabled again, a started component keeps its place in the frame.
    counting.SetEnabled(false);
    RunFrames(2);
    counting.SetEnabled(true);
    RunFrames(3);
    // Five steps at first, none in the two disabled frames, then three more: 8.
    EXPECT_EQ(counting.fixed, 8);
    // Disabling one component doesn't hold up the other on the same object: 5 + 2 + 3 = 10.
    EXPECT_EQ(updates.updates, 10);
    Destroy(go);
    RunFrames(2); // destroyed components leave the lists before their memory goes (ASan)
}

} // namespace

namespace
{

// A component earlier in the step changes a later object's state from its FixedUpdate; the
// later components get this step's hook exactly when they are then alive, enabled and on an
// active object, whatever hooks ran on the way (an OnDisable may switch its object back on).
struct MidStepCase
{
    // Doubles as the generated test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::function<void(GameObject& target, Component& first, Component& second)> change;
    // Handed to the first component only; the second one never switches the object back on.
    bool reactivateInOnDisable;
    // Whether the hook arrives in the very step in which the change is made, not in later ones.
    bool firstRuns;
    bool secondRuns;
};

class MidStepTest : public Testing::WorldTest, public ::testing::WithParamInterface<MidStepCase>
{
};

struct Stepper : Component
{
    std::function<void()> onFixedUpdate;
    void FixedUpdate() override
    {
        if (onFixedUpdate)
            onFixedUpdate();
    }
};

struct Counted : Component
{
    // Kept outside the component because some cases destroy it before the count is read.
    int* fixed = nullptr; // outlives the component
    bool reactivate = false;
    void FixedUpdate() override { ++*fixed; }
    void OnDisable() override
    {
        // This runs inside the SetActive(false) that is still under way, so the object is on again
        // by the time that call returns to the changer.
        if (reactivate && !GetGameObject().IsActiveSelf())
            GetGameObject().SetActive(true);
    }
};

TEST_P(MidStepTest, LaterComponentsGetTheHookExactlyWhenLiveEnabledAndActive)
{
    const MidStepCase& c = GetParam();
    // Created before the target, so its FixedUpdate runs first and the change lands before either
    // Counted has had its turn.
    auto& stepper = GameObject::Create("changer").AddComponent<Stepper>();
    GameObject& parent = GameObject::Create("parent");
    GameObject& target = GameObject::Create("target", &parent.GetTransform());
    auto& first = target.AddComponent<Counted>();
    auto& second = target.AddComponent<Counted>();
    int firstSteps = 0, secondSteps = 0;
    // Both pointers must be set before the first frame, as FixedUpdate writes through them without
    // a null check.
    first.fixed = &firstSteps;
    second.fixed = &secondSteps;
    first.reactivate = c.reactivateInOnDisable;
    // A plain frame first, so that both components are started and each has counted one step
    // before the change.
    RunFrames(1);
    ASSERT_EQ(firstSteps, 1);
    ASSERT_EQ(secondSteps, 1);
    bool changed = false;
    stepper.onFixedUpdate = [&]
    {
        // std::exchange returns the old value: false the first time, so the change is made, and
        // true from then on, so it is made once.
        if (!std::exchange(changed, true))
            c.change(target, first, second);
    };
    RunFrames(1);
    // The count stood at 1 before this frame. 2 means the hook still came in the changed step, 1
    // that it was skipped.
    EXPECT_EQ(firstSteps == 2, c.firstRuns);
    EXPECT_EQ(secondSteps == 2, c.secondRuns);
}

// The flags closing each case are reactivateInOnDisable, firstRuns and secondRuns. DisableSecond
// ends in false, true, false: the first count reaches 2 while the second stays at 1. Destroy
// leaves the object alive until the end of the frame, so both components still run, whereas
// DestroyImmediate takes the first one out before its turn.
INSTANTIATE_TEST_SUITE_P(
    Changes, MidStepTest,
    ::testing::Values(
        MidStepCase{"DeactivateObject", [](GameObject& t, Component&, Component&) { t.SetActive(false); },
                    false, false, false},
        MidStepCase{"DeactivateParent",
                    [](GameObject& t, Component&, Component&)
                    { t.GetTransform().Parent()->GetGameObject().SetActive(false); },
                    false, false, false},
        MidStepCase{"DeactivateThenOnDisableSwitchesBackOn",
                    [](GameObject& t, Component&, Component&) { t.SetActive(false); }, true, true, true},
        MidStepCase{"DisableSecond", [](GameObject&, Component&, Component& s) { s.SetEnabled(false); },
                    false, true, false},
        MidStepCase{"DisableAndEnableFirst",
                    [](GameObject&, Component& f, Component&)
                    {
                        // Off and on again before its turn comes: the component keeps its place
                        // and still gets this step's hook.
                        f.SetEnabled(false);
                        f.SetEnabled(true);
                    },
                    false, true, true},
        MidStepCase{"DestroyFirstNow", [](GameObject&, Component& f, Component&) { DestroyImmediate(f); },
                    false, false, true},
        MidStepCase{"DestroyObjectAtFrameEnd", [](GameObject& t, Component&, Component&) { Destroy(t); },
                    false, true, true},
        MidStepCase{"DeactivateAndReactivateParent",
                    [](GameObject& t, Component&, Component&)
                    {
                        // The switch is made on the parent, and the target is active again when
                        // its turn comes, so both components run.
                        GameObject& p = t.GetTransform().Parent()->GetGameObject();
                        p.SetActive(false);
                        p.SetActive(true);
                    },
                    false, true, true}),
    [](const ::testing::TestParamInfo<MidStepCase>& info) { return std::string(info.param.name); });

} // namespace
