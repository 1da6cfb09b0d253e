/*
 * Checks how Game::Track ties components to the active state of their object. Each tracked
 * component enters its ObjectTracker group and is also listed in one TrackedObject companion on
 * the same object. The companion takes its components out of the groups when the object is
 * disabled or destroyed and puts them back when it is enabled. The fixture starts every test with
 * a ship and its health tracked, and clears the static groups at the end.
 */
#include "GameModules/Frame/TrackedObject.h"

#include "Engine/Core/World.h"
#include "GameModules/Frame/ObjectTracker.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

namespace
{

using Engine::GameObject;
using Game::ObjectTracker;

struct Ship final : Engine::Component
{
    void Awake() override { Game::Track(*this); }
};
struct Health final : Engine::Component
{
    void Awake() override { Game::Track(*this); }
};

class TrackedObjectTest : public Testing::WorldTest
{
protected:
    TrackedObjectTest()
    {
        m_object.AddComponent<Ship>();
        m_object.AddComponent<Health>();
    }
    ~TrackedObjectTest() override { ObjectTracker::Clear(); }

    // Initialized before the constructor body runs, which already adds components to it.
    GameObject& m_object = GameObject::Create("ship");
};

TEST_F(TrackedObjectTest, TrackAddsOneCompanionForAllComponents)
{
    std::vector<Game::TrackedObject*> companions;
    m_object.GetComponents(companions);
    ASSERT_EQ(companions.size(), 1u);
    EXPECT_EQ(companions[0]->TrackedCount(), 2u);
    EXPECT_EQ(ObjectTracker::Count<Game::TrackedObject>(), 0); // the companion is not tracked itself
}

TEST_F(TrackedObjectTest, DisablingTheObjectRemovesItsComponentsAndEnablingAddsThemBack)
{
    m_object.SetActive(false);
    EXPECT_EQ(ObjectTracker::Count<Ship>(), 0);
    EXPECT_EQ(ObjectTracker::Count<Health>(), 0);
    m_object.SetActive(true);
    EXPECT_EQ(ObjectTracker::GetAny<Ship>(), m_object.GetComponent<Ship>());
    EXPECT_EQ(ObjectTracker::GetAny<Health>(), m_object.GetComponent<Health>());
}

TEST_F(TrackedObjectTest, DisablingAParentRemovesTheChildsComponents)
{
    GameObject& fleet = GameObject::Create("fleet");
    // Only the parent is switched off below. The ship's own flag stays set, so the change has to
    // reach the companion through the hierarchy.
    m_object.GetTransform().SetParent(&fleet.GetTransform());
    fleet.SetActive(false);
    EXPECT_EQ(ObjectTracker::Count<Ship>(), 0);
}

TEST_F(TrackedObjectTest, DestroyingTheObjectEmptiesItsGroupsAtTheEndOfTheFrame)
{
    Engine::Destroy(m_object);
    // Destroy waits for the end of the frame, so the ship still counts here.
    EXPECT_EQ(ObjectTracker::Count<Ship>(), 1);
    RunFrames(1);
    EXPECT_EQ(ObjectTracker::Count<Ship>(), 0);
    EXPECT_EQ(ObjectTracker::Count<Health>(), 0);
}

TEST_F(TrackedObjectTest, UntrackRemovesOneComponentForGood)
{
    Game::Untrack(*m_object.GetComponent<Ship>());
    EXPECT_EQ(ObjectTracker::Count<Ship>(), 0);
    // Switching off and on adds back whatever the companion still lists, so this shows that
    // Untrack also took the ship off that list.
    m_object.SetActive(false);
    m_object.SetActive(true);
    EXPECT_EQ(ObjectTracker::Count<Ship>(), 0);
    EXPECT_EQ(ObjectTracker::Count<Health>(), 1);

    GameObject& bare = GameObject::Create("bare");
    struct Plain final : Engine::Component
    {
    };
    Game::Untrack(bare.AddComponent<Plain>()); // no companion: nothing happens
    EXPECT_EQ(bare.GetComponent<Game::TrackedObject>(), nullptr);
}

TEST_F(TrackedObjectTest, ComponentDestroyedAloneIsSkippedThenForgotten)
{
    // Only the component dies; its object and companion live on. The group passes over the dead
    // entry at once.
    Engine::DestroyImmediate(*m_object.GetComponent<Ship>());
    EXPECT_EQ(ObjectTracker::GetAny<Ship>(), nullptr);
    m_object.SetActive(false);
    m_object.SetActive(true);
    EXPECT_EQ(ObjectTracker::Count<Ship>(), 0);
    // Enabling again must not bring the dead ship back, and the companion's list shrinks from 2 to
    // 1.
    EXPECT_EQ(m_object.GetComponent<Game::TrackedObject>()->TrackedCount(), 1u);
}

} // namespace
