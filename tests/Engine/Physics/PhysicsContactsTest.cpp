#include "Engine/Physics/Physics.h"
#include "tests/Engine/Physics/PhysicsTestSupport.h"

#include <algorithm>

using namespace Engine;
using Testing::ContactRecorder;

namespace
{

class PhysicsContactsTest : public Testing::PhysicsTest
{
protected:
    // Lets `object` fall onto the floor and settle there.
    void Land(int frames = 60) { RunFrames(frames); }

    static long Lines(const ContactRecorder& recorder, const std::string& line)
    {
        return std::count(recorder.lines.begin(), recorder.lines.end(), line);
    }
};

TEST_F(PhysicsContactsTest, CollisionEnterStayExitReachBothObjectsOncePerStep)
{
    GameObject& floor = Floor();
    GameObject& box = Box("box", {0.0f, 0.6f, 0.0f});
    auto& onFloor = floor.AddComponent<ContactRecorder>();
    auto& onBox = box.AddComponent<ContactRecorder>();
    Land(30);
    ASSERT_FALSE(onBox.lines.empty());
    EXPECT_EQ(onBox.lines.front(), "CollisionEnter:floor");
    EXPECT_EQ(onFloor.lines.front(), "CollisionEnter:box");
    EXPECT_EQ(onBox.Count("CollisionEnter"), 1);
    EXPECT_EQ(onFloor.Count("CollisionEnter"), 1);
    // Resting: one stay per step and per pair after the enter.
    const int staysBefore = onBox.Count("CollisionStay");
    RunFrames(10);
    EXPECT_EQ(onBox.Count("CollisionStay"), staysBefore + 10);
    EXPECT_EQ(onFloor.Count("CollisionStay"), onBox.Count("CollisionStay"));
    EXPECT_EQ(Physics().TouchingPairCount(), 1);

    const Collision& seen = onBox.lastCollision;
    EXPECT_EQ(seen.rigidbody, nullptr); // the floor is static
    ASSERT_FALSE(seen.contacts.empty());
    EXPECT_NEAR(seen.contacts[0].normal.y, 1.0f, 1e-3f); // from the floor towards the box
    EXPECT_NEAR(seen.contacts[0].point.y, 0.0f, 0.05f);

    Body(box).MovePosition({0.0f, 20.0f, 0.0f});
    RunFrames(1);
    EXPECT_EQ(onBox.lines.back(), "CollisionExit:floor");
    EXPECT_EQ(onFloor.lines.back(), "CollisionExit:box");
    EXPECT_EQ(onBox.Count("CollisionExit"), 1);
    EXPECT_EQ(Physics().TouchingPairCount(), 0);
}

TEST_F(PhysicsContactsTest, TriggerReportsOverlapWithoutPushing)
{
    GameObject& zone = Box("zone", {0.0f, 5.0f, 0.0f}, {4.0f, 2.0f, 4.0f}, 0.0f);
    zone.GetComponent<BoxCollider>()->SetTrigger(true);
    auto& onZone = zone.AddComponent<ContactRecorder>();
    GameObject& ball = Box("ball", {0.0f, 7.0f, 0.0f}, Vector3(0.5f));
    auto& onBall = ball.AddComponent<ContactRecorder>();
    RunFrames(60);
    EXPECT_EQ(onZone.Count("TriggerEnter"), 1);
    EXPECT_EQ(onZone.Count("TriggerExit"), 1);
    EXPECT_GT(onZone.Count("TriggerStay"), 3);
    EXPECT_EQ(onBall.Count("TriggerEnter"), 1);
    EXPECT_EQ(onBall.Count("TriggerExit"), 1);
    EXPECT_EQ(onBall.Count("CollisionEnter"), 0);
    EXPECT_EQ(onZone.lines.front(), "TriggerEnter:ball");
    // Free fall, not slowed by the volume.
    EXPECT_NEAR(Body(ball).Velocity().y, -9.81f * 60 * 0.02f, 1e-2f);
}

TEST_F(PhysicsContactsTest, KinematicBodyMovedByItsTransformCrossesATrigger)
{
    GameObject& zone = Box("zone", {5.0f, 0.0f, 0.0f}, Vector3(2.0f), 0.0f);
    zone.GetComponent<BoxCollider>()->SetTrigger(true);
    auto& onZone = zone.AddComponent<ContactRecorder>();
    GameObject& harpoon = GameObject::Create("harpoon");
    harpoon.AddComponent<Rigidbody>().SetKinematic(true);
    GameObject& tip = GameObject::Create("tip", &harpoon.GetTransform());
    tip.GetTransform().SetLocalPosition({0.5f, 0.0f, 0.0f});
    tip.AddComponent<SphereCollider>(0.25f);
    for (int i = 0; i < 50; ++i)
    {
        harpoon.GetTransform().SetPosition({0.2f * i, 0.0f, 0.0f});
        RunFrames(1);
    }
    EXPECT_EQ(onZone.Count("TriggerEnter"), 1);
    EXPECT_EQ(onZone.Count("TriggerExit"), 1);
    EXPECT_GT(onZone.Count("TriggerStay"), 5);
    EXPECT_EQ(onZone.lines.front(), "TriggerEnter:tip");
}

// A turned zone's bounds reach beyond its faces: only shapes that really overlap it count.
TEST_F(PhysicsContactsTest, TriggerOverlapFollowsTheShapesNotTheirBounds)
{
    GameObject& zone = Box("zone", {0.0f, 0.0f, 0.0f}, Vector3(2.0f), 0.0f);
    zone.GetTransform().SetRotation(glm::angleAxis(glm::radians(45.0f), Vector3(0.0f, 1.0f, 0.0f)));
    zone.GetComponent<BoxCollider>()->SetTrigger(true);
    auto& onZone = zone.AddComponent<ContactRecorder>();
    GameObject& ball = GameObject::Create("ball");
    ball.AddComponent<Rigidbody>().SetKinematic(true);
    ball.AddComponent<SphereCollider>(0.1f);
    GameObject& crate = Box("crate", {-0.9f, 0.0f, -0.9f}, Vector3(0.2f));
    Body(crate).SetKinematic(true);

    ball.GetTransform().SetPosition({0.9f, 0.0f, 0.9f});
    RunFrames(3);
    EXPECT_EQ(onZone.Count("TriggerEnter"), 0);

    ball.GetTransform().SetPosition({0.7f, 0.0f, 0.7f});
    RunFrames(1);
    EXPECT_EQ(Lines(onZone, "TriggerEnter:ball"), 1);
    EXPECT_EQ(Lines(onZone, "TriggerEnter:crate"), 0);

    crate.GetTransform().SetPosition({-0.75f, 0.0f, -0.75f});
    RunFrames(1);
    EXPECT_EQ(Lines(onZone, "TriggerEnter:crate"), 1);

    ball.GetTransform().SetPosition({0.9f, 0.0f, 0.9f});
    RunFrames(1);
    EXPECT_EQ(Lines(onZone, "TriggerExit:ball"), 1);
    EXPECT_EQ(Lines(onZone, "TriggerExit:crate"), 0);
}

struct BoxPlacement
{
    const char* name;
    Vector3 zoneSize;
    Vector3 boxPosition; // the zone sits at the origin, turned 45 degrees about y
    Vector3 boxSize;
    float boxYaw; // degrees
    bool overlaps;
};

class TriggerBoxesTest : public PhysicsContactsTest, public ::testing::WithParamInterface<BoxPlacement>
{
};

// Box against box, whichever holds the other's centre, or neither: enter, stays every step
// while they overlap, and nothing at all where only their bounds meet.
TEST_P(TriggerBoxesTest, BoxesOverlapAsTheirShapesDo)
{
    const BoxPlacement& c = GetParam();
    GameObject& zone = Box("zone", Vector3(0.0f), c.zoneSize, 0.0f);
    zone.GetTransform().SetRotation(EulerDegrees(0.0f, 45.0f, 0.0f));
    zone.GetComponent<BoxCollider>()->SetTrigger(true);
    auto& onZone = zone.AddComponent<ContactRecorder>();
    GameObject& crate = Box("crate", c.boxPosition, c.boxSize);
    crate.GetTransform().SetRotation(EulerDegrees(0.0f, c.boxYaw, 0.0f));
    Body(crate).SetKinematic(true);
    auto& onCrate = crate.AddComponent<ContactRecorder>();
    RunFrames(4);
    EXPECT_EQ(onZone.Count("TriggerEnter"), c.overlaps ? 1 : 0);
    EXPECT_EQ(onZone.Count("TriggerStay"), c.overlaps ? 3 : 0);
    EXPECT_EQ(onCrate.Count("TriggerStay"), c.overlaps ? 3 : 0);
    crate.GetTransform().SetPosition({10.0f, 0.0f, 0.0f});
    RunFrames(1);
    EXPECT_EQ(onZone.Count("TriggerExit"), c.overlaps ? 1 : 0);
    EXPECT_EQ(onCrate.Count("TriggerExit"), c.overlaps ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Placements, TriggerBoxesTest,
    ::testing::Values(
        BoxPlacement{"SmallBoxInsideTheZone", Vector3(4.0f), {0.5f, 0.0f, 0.5f}, Vector3(0.5f), 10.0f, true},
        BoxPlacement{"BigBoxAroundTheZone", Vector3(0.5f), {0.3f, 0.0f, 0.0f}, Vector3(6.0f), 0.0f, true},
        // Corners that cross with neither centre in the other box.
        BoxPlacement{"CornersCrossing", Vector3(2.0f), {1.6f, 0.0f, 0.0f}, Vector3(1.0f), 0.0f, true},
        // The zone's corner reaches x = 1.41; the box's bounds reach in, the box does not.
        BoxPlacement{"BoundsMeetShapesApart", Vector3(2.0f), {1.5f, 0.0f, 1.5f}, Vector3(1.0f), 0.0f, false},
        BoxPlacement{"FarApart", Vector3(2.0f), {5.0f, 0.0f, 0.0f}, Vector3(1.0f), 0.0f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsContactsTest, TwoTriggersAndAStaticTriggerWithAStaticColliderReportNothing)
{
    GameObject& zoneA = Box("zoneA", {0.0f, 5.0f, 0.0f}, Vector3(2.0f));
    zoneA.GetComponent<BoxCollider>()->SetTrigger(true);
    Body(zoneA).SetKinematic(true);
    GameObject& zoneB = Box("zoneB", {0.5f, 5.0f, 0.0f}, Vector3(2.0f), 0.0f);
    zoneB.GetComponent<BoxCollider>()->SetTrigger(true);
    GameObject& wall = Box("wall", {20.0f, 0.0f, 0.0f}, Vector3(2.0f), 0.0f);
    GameObject& staticZone = Box("staticZone", {20.5f, 0.0f, 0.0f}, Vector3(2.0f), 0.0f);
    staticZone.GetComponent<BoxCollider>()->SetTrigger(true);
    auto& a = zoneA.AddComponent<ContactRecorder>();
    auto& w = wall.AddComponent<ContactRecorder>();
    RunFrames(5);
    EXPECT_TRUE(a.lines.empty());
    EXPECT_TRUE(w.lines.empty());
    EXPECT_EQ(Physics().TouchingPairCount(), 0);
}

TEST_F(PhysicsContactsTest, ChildColliderReportsToItsObjectAndToTheBodyObject)
{
    Floor();
    GameObject& hull = GameObject::Create("hull");
    hull.GetTransform().SetPosition({0.0f, 3.0f, 0.0f});
    hull.AddComponent<Rigidbody>();
    GameObject& keel = GameObject::Create("keel", &hull.GetTransform());
    keel.GetTransform().SetLocalPosition({0.0f, -1.0f, 0.0f});
    keel.AddComponent<BoxCollider>(Vector3(1.0f));
    auto& onHull = hull.AddComponent<ContactRecorder>();
    auto& onKeel = keel.AddComponent<ContactRecorder>();
    RunFrames(80);
    EXPECT_EQ(onHull.Count("CollisionEnter"), 1);
    EXPECT_EQ(onKeel.Count("CollisionEnter"), 1);
    EXPECT_EQ(keel.GetComponent<BoxCollider>()->AttachedRigidbody(), hull.GetComponent<Rigidbody>());
    // The body rests on its child's box: keel centre at 0.5, hull one unit above it.
    EXPECT_NEAR(hull.GetTransform().Position().y, 1.5f, 0.05f);
    EXPECT_NEAR(keel.GetTransform().Position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsContactsTest, EachColliderOfABodyReportsItsOwnPair)
{
    Floor();
    GameObject& raft = Box("raft", {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    GameObject& outrigger = GameObject::Create("outrigger", &raft.GetTransform());
    outrigger.GetTransform().SetLocalPosition({3.0f, 0.0f, 0.0f});
    outrigger.AddComponent<BoxCollider>(Vector3(1.0f));
    auto& onRaft = raft.AddComponent<ContactRecorder>();
    RunFrames(60);
    EXPECT_EQ(onRaft.Count("CollisionEnter"), 2); // both boxes touch the floor
    EXPECT_EQ(Physics().TouchingPairCount(), 2);
}

TEST_F(PhysicsContactsTest, IgnoringATouchingPairEndsItsContact)
{
    GameObject& floor = Floor();
    GameObject& box = Box("box", {0.0f, 0.5f, 0.0f});
    auto& onBox = box.AddComponent<ContactRecorder>();
    RunFrames(20);
    ASSERT_EQ(onBox.Count("CollisionEnter"), 1);
    Physics::IgnoreCollision(*box.GetComponent<BoxCollider>(), *floor.GetComponent<BoxCollider>());
    EXPECT_TRUE(
        Physics::GetIgnoreCollision(*floor.GetComponent<BoxCollider>(), *box.GetComponent<BoxCollider>()));
    RunFrames(30);
    EXPECT_EQ(onBox.Count("CollisionExit"), 1);
    EXPECT_LT(box.GetTransform().Position().y, -0.5f); // falls through

    Physics::IgnoreCollision(*box.GetComponent<BoxCollider>(), *floor.GetComponent<BoxCollider>(), false);
    EXPECT_FALSE(
        Physics::GetIgnoreCollision(*box.GetComponent<BoxCollider>(), *floor.GetComponent<BoxCollider>()));
}

TEST_F(PhysicsContactsTest, LayerMatrixDecidesWhichLayersCollide)
{
    GameObject& floor = Floor();
    floor.SetLayer(9);
    GameObject& ghost = Box("ghost", {-3.0f, 1.0f, 0.0f});
    ghost.SetLayer(8);
    GameObject& solid = Box("solid", {3.0f, 1.0f, 0.0f});
    Physics::IgnoreLayerCollision(8, 9);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(0, 9));
    RunFrames(50);
    EXPECT_LT(ghost.GetTransform().Position().y, -1.0f);
    EXPECT_NEAR(solid.GetTransform().Position().y, 0.5f, 0.05f);

    // A layer changed at run time is seen at the next step.
    solid.SetLayer(8);
    RunFrames(30);
    EXPECT_LT(solid.GetTransform().Position().y, 0.0f);
}

// Destroys the other side's object from inside the callback.
class Destroyer : public Component
{
public:
    bool immediate = true;
    int calls = 0;
    void OnCollisionEnter(const Collision& c) override
    {
        ++calls;
        if (immediate)
            DestroyImmediate(*c.gameObject);
        else
            Destroy(GetGameObject());
    }
};

TEST_F(PhysicsContactsTest, DestroyingABodyInsideAContactCallbackIsSafe)
{
    GameObject& floor = Floor();
    auto& onFloor = floor.AddComponent<ContactRecorder>();
    auto& destroyer = floor.AddComponent<Destroyer>();
    // Several boxes land in the same step: the callbacks of the first destroy bodies that
    // still wait for their own events in this step's list.
    std::vector<Ref<GameObject>> boxes;
    for (int i = 0; i < 4; ++i)
        boxes.emplace_back(Box("box" + std::to_string(i), {i * 2.0f, 0.55f, 0.0f}));
    RunFrames(10);
    for (const auto& box : boxes)
        EXPECT_FALSE(box);
    EXPECT_EQ(destroyer.calls, 4);
    EXPECT_EQ(Physics().BodyCount(), 0);
    EXPECT_EQ(Physics().TouchingPairCount(), 0);
    EXPECT_EQ(onFloor.Count("CollisionExit"), 4); // the floor hears each pair end
    RunFrames(5);
}

TEST_F(PhysicsContactsTest, SelfDestroyingBodyEndsItsContactsAtTheEndOfTheFrame)
{
    GameObject& floor = Floor();
    auto& onFloor = floor.AddComponent<ContactRecorder>();
    GameObject& box = Box("bomb", {0.0f, 0.49f, 0.0f});
    box.AddComponent<Destroyer>().immediate = false;
    const Ref<GameObject> alive(box);
    RunFrames(3);
    EXPECT_FALSE(alive);
    EXPECT_EQ(onFloor.Count("CollisionEnter"), 1);
    EXPECT_EQ(onFloor.Count("CollisionExit"), 1);
    EXPECT_EQ(onFloor.lines.back(), "CollisionExit:bomb");
}

TEST_F(PhysicsContactsTest, DeactivatingATouchingObjectSendsExitToTheOtherSideOnly)
{
    GameObject& floor = Floor();
    auto& onFloor = floor.AddComponent<ContactRecorder>();
    GameObject& box = Box("box", {0.0f, 0.5f, 0.0f});
    auto& onBox = box.AddComponent<ContactRecorder>();
    RunFrames(10);
    ASSERT_EQ(onFloor.Count("CollisionEnter"), 1);
    box.SetActive(false);
    EXPECT_EQ(onFloor.Count("CollisionExit"), 1);
    EXPECT_EQ(onBox.Count("CollisionExit"), 0); // its components are disabled
    EXPECT_EQ(Physics().TouchingPairCount(), 0);
    box.SetActive(true);
    RunFrames(2);
    EXPECT_EQ(onFloor.Count("CollisionEnter"), 2);
}

// Switches its object's collider off from inside its n-th collision stay, noting how many
// pairs touch at that moment.
class ColliderSwitch : public Component
{
public:
    int staysLeft = 0;
    int pairsThen = -1;
    void OnCollisionStay(const Collision&) override
    {
        if (--staysLeft != 0)
            return;
        GetGameObject().GetComponent<BoxCollider>()->SetEnabled(false);
        pairsThen = GetGameObject().GetWorld().GetSystem<PhysicsWorld>().TouchingPairCount();
    }
};

// A pair dropped in the middle of a step's delivery (the first of four boxes resting on the
// floor switches its collider off in its stay) ends with one exit; the step's other events
// still reach their own pairs, once each, in that step and after it; the dropped pair no
// longer counts from that moment.
TEST_F(PhysicsContactsTest, PairDroppedMidDeliveryLeavesTheStepsOtherEventsToTheirOwnPairs)
{
    GameObject& floor = Floor();
    auto& onFloor = floor.AddComponent<ContactRecorder>();
    std::vector<ContactRecorder*> onBoxes;
    for (int i = 0; i < 4; ++i)
        onBoxes.push_back(
            &Box("box" + std::to_string(i), {i * 2.0f, 0.5f, 0.0f}).AddComponent<ContactRecorder>());
    auto& switcher = onBoxes[0]->GetGameObject().AddComponent<ColliderSwitch>();
    Land(10);
    ASSERT_EQ(Physics().TouchingPairCount(), 4);
    const int staysBefore = onBoxes[3]->Count("CollisionStay");
    ASSERT_GT(staysBefore, 0);
    switcher.staysLeft = 1; // at the next stay, which comes first in the step
    RunFrames(1);
    const int steps = onBoxes[3]->Count("CollisionStay") - staysBefore;
    ASSERT_GT(steps, 0);
    EXPECT_EQ(switcher.pairsThen, 3);
    EXPECT_EQ(Physics().TouchingPairCount(), 3);
    RunFrames(2);
    EXPECT_EQ(Physics().TouchingPairCount(), 3);
    EXPECT_EQ(onFloor.Count("CollisionExit"), 1);
    EXPECT_EQ(Lines(onFloor, "CollisionExit:box0"), 1);
    for (int i = 1; i < 4; ++i)
    {
        const std::string name = "box" + std::to_string(i);
        EXPECT_EQ(onBoxes[i]->Count("CollisionEnter"), 1) << name;
        EXPECT_EQ(onBoxes[i]->Count("CollisionExit"), 0) << name;
        // The floor and the box hear the same stays, and every box one a step.
        EXPECT_EQ(Lines(onFloor, "CollisionStay:" + name), onBoxes[i]->Count("CollisionStay")) << name;
        EXPECT_EQ(onBoxes[i]->Count("CollisionStay"), onBoxes[3]->Count("CollisionStay")) << name;
    }
}

// Counts the trigger stays it hears.
class StayCounter : public Component
{
public:
    int stays = 0;
    void OnTriggerStay(Collider&) override { ++stays; }
};

// Has no contact hooks.
class Quiet : public Component
{
};

// Adds a StayCounter to its own object from inside its stay, when asked.
class StayAdder : public Component
{
public:
    const StayCounter* clock = nullptr;
    bool addNext = false;
    StayCounter* added = nullptr;
    int clockThen = 0; // the clock's stays with the one of the step the counter came in
    void OnTriggerStay(Collider&) override
    {
        if (!addNext)
            return;
        addNext = false;
        added = &GetGameObject().AddComponent<StayCounter>();
        clockThen = clock->stays;
    }
};

// After the frame's stays, destroys a component and adds a StayCounter: the next stay finds
// as many components as the last one, the last of them new.
class Swapper : public Component
{
public:
    Component* victim = nullptr;
    StayCounter* added = nullptr;
    void LateUpdate() override
    {
        if (!victim)
            return;
        Destroy(*victim);
        victim = nullptr;
        added = &GetGameObject().AddComponent<StayCounter>();
    }
};

// A body resting in a trigger zone: every listener on its object hears each stay, as the
// object's components come, go, are switched off and on, and grow past a few listeners.
TEST_F(PhysicsContactsTest, TriggerStaysReachEveryListenerAsTheObjectsComponentsChange)
{
    GameObject& zone = Box("zone", {0.0f, 0.0f, 0.0f}, Vector3(4.0f), 0.0f);
    zone.GetComponent<BoxCollider>()->SetTrigger(true);
    GameObject& box = GameObject::Create("box");
    box.AddComponent<BoxCollider>(Vector3(1.0f));
    box.AddComponent<Rigidbody>().SetKinematic(true);
    auto& quiet = box.AddComponent<Quiet>();
    auto& clock = box.AddComponent<StayCounter>(); // hears every stay
    auto& adder = box.AddComponent<StayAdder>();
    adder.clock = &clock;
    auto& swapper = box.AddComponent<Swapper>();
    auto& alsoQuiet = box.AddComponent<Quiet>();
    RunFrames(3);
    ASSERT_GT(clock.stays, 0);

    struct Counted
    {
        const StayCounter* counter;
        int clockThen; // the clock's stays before its first
    };
    std::vector<Counted> counters;
    auto addCounter = [&] { counters.push_back({&box.AddComponent<StayCounter>(), clock.stays}); };
    auto expectAllHeard = [&](const char* after)
    {
        for (const Counted& c : counters)
            EXPECT_EQ(c.counter->stays, clock.stays - c.clockThen) << after;
    };

    addCounter();
    RunFrames(2);
    expectAllHeard("a listener added");

    adder.addNext = true;
    RunFrames(2);
    ASSERT_NE(adder.added, nullptr);
    EXPECT_EQ(adder.added->stays, clock.stays - adder.clockThen + 1) << "added inside a stay";
    counters.push_back({adder.added, adder.clockThen - 1});

    auto& paused = box.AddComponent<StayCounter>();
    paused.SetEnabled(false);
    RunFrames(2);
    EXPECT_EQ(paused.stays, 0);
    paused.SetEnabled(true);
    counters.push_back({&paused, clock.stays});
    RunFrames(2);
    expectAllHeard("a listener switched off and on");

    Destroy(quiet); // gone at the end of the frame: the ones after it move up
    RunFrames(3);
    expectAllHeard("a component before them destroyed");

    swapper.victim = &alsoQuiet;
    RunFrames(1);
    ASSERT_NE(swapper.added, nullptr);
    counters.push_back({swapper.added, clock.stays});
    RunFrames(3);
    expectAllHeard("one destroyed and one added after the stays");

    for (int i = 0; i < 7; ++i)
        addCounter();
    RunFrames(3);
    expectAllHeard("many listeners");
    EXPECT_GT(counters.back().counter->stays, 0);
}

} // namespace
