/*
 * Checks how networked objects get a PhotonViewWrapper and how that wrapper then behaves. The
 * scene-wide cases build two ships with PlacedShip, start from one of them and inspect both, so a
 * search limited to the starting hierarchy would fail. The last two cases cover a wrapper whose
 * PhotonWrapper has been destroyed and one whose object has no network view.
 */
#include "GameModules/Online/PhotonViewWrapperExtensions.h"

#include "Engine/Core/GameObject.h"
#include "tests/GameModules/Online/OnlineTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace Game::PhotonViewWrapperExtensions;
using Game::PhotonViewWrapper;
using Game::PhotonWrapper;

struct Streamer final : Realtime::NetworkSyncComponent
{
};

class PhotonViewWrapperExtensionsTest : public Testing::OnlineWorldTest
{
protected:
    // A placed ship: a view on the root and one on an inactive child; a plain child.
    Engine::GameObject& PlacedShip(const char* name)
    {
        // The children are later reached by index, so the creation order matters: "Hidden" is
        // child 0 and "Plain" is child 1.
        Engine::GameObject& root = Engine::GameObject::Create(name);
        root.AddComponent<Realtime::NetworkView>();
        root.AddComponent<Streamer>();
        Engine::GameObject& hidden = Engine::GameObject::Create("Hidden", &root.GetTransform());
        hidden.AddComponent<Realtime::NetworkView>();
        hidden.AddComponent<Streamer>();
        // A search that skips inactive objects would miss the view and streamer attached here.
        hidden.SetActive(false);
        Engine::GameObject::Create("Plain", &root.GetTransform());
        return root;
    }

    // Its address is what the injection test compares, to prove that the wrappers point at this
    // very object.
    PhotonWrapper m_wrapper;
};

TEST_F(PhotonViewWrapperExtensionsTest, GetCreatesOnlyWhenAsked)
{
    Engine::GameObject& object = Engine::GameObject::Create("Thing");
    EXPECT_EQ(GetPhotonViewWrapper(object, false), nullptr);
    PhotonViewWrapper* made = GetPhotonViewWrapper(object, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GetPhotonViewWrapper(object, false), made);
    // Passing true reuses a wrapper that is already there and does not add a second one.
    EXPECT_EQ(GetPhotonViewWrapper(object, true), made);
}

TEST_F(PhotonViewWrapperExtensionsTest, InjectionReachesEveryViewOfTheSceneInactiveOnesToo)
{
    Engine::GameObject& a = PlacedShip("A");
    Engine::GameObject& b = PlacedShip("B");
    InjectPhotonViewWrapperInSameScene(a, &m_wrapper);
    for (Engine::GameObject* root : {&a, &b})
    {
        EXPECT_EQ(root->GetComponent<PhotonViewWrapper>()->photonWrapper(), &m_wrapper);
        Engine::GameObject& hidden = root->GetTransform().Children()[0]->GetGameObject();
        ASSERT_NE(hidden.GetComponent<PhotonViewWrapper>(), nullptr);
        EXPECT_EQ(hidden.GetComponent<PhotonViewWrapper>()->photonWrapper(), &m_wrapper);
        // An object without a view gets no wrapper.
        EXPECT_EQ(root->GetTransform().Children()[1]->GetGameObject().GetComponent<PhotonViewWrapper>(),
                  nullptr);
    }
}

TEST_F(PhotonViewWrapperExtensionsTest, DisablingReachesEveryViewAndStreamerOfTheScene)
{
    Engine::GameObject& a = PlacedShip("A");
    Engine::GameObject& b = PlacedShip("B");
    DisableAllPhotonViewsInSameScene(b);
    for (Engine::GameObject* root : {&a, &b})
    {
        std::vector<Engine::Component*> components;
        root->GetComponentsInChildren(components, true);
        for (Engine::Component* c : components)
            if (dynamic_cast<Realtime::NetworkView*>(c) || dynamic_cast<Realtime::NetworkSyncComponent*>(c))
            {
                EXPECT_FALSE(c->IsEnabled()) << c->GetGameObject().Name();
            }
    }
}

TEST_F(PhotonViewWrapperExtensionsTest, AWrapperThatIsGoneMeansOnline)
{
    Engine::GameObject& ship = PlacedShip("A");
    PhotonViewWrapper* view = nullptr;
    {
        PhotonWrapper offline;
        offline.isOnline = false;
        // The result is kept as a pointer beyond the inner scope: the component lives on the ship,
        // while `offline` dies at the closing brace.
        view = &InjectPhotonViewWrapper(ship, &offline);
        EXPECT_FALSE(view->isOnline());
        EXPECT_TRUE(view->IsMine());
    }
    // The view has to notice that destruction and answer null, then count as online although its
    // last known value was false.
    EXPECT_EQ(view->photonWrapper(), nullptr);
    EXPECT_TRUE(view->isOnline());
}

TEST_F(PhotonViewWrapperExtensionsTest, AnObjectWithoutAViewIsReportedOnce)
{
    Engine::GameObject& plain = Engine::GameObject::Create("Plain");
    PhotonViewWrapper& wrapper = InjectPhotonViewWrapper(plain, nullptr);
    EXPECT_EQ(wrapper.photonView(), nullptr);
    // Asked again on purpose: both calls and IsMine below may log just one error between them.
    EXPECT_EQ(wrapper.photonView(), nullptr);
    EXPECT_FALSE(wrapper.IsMine());
    EXPECT_EQ(m_log.Count(Engine::LogLevel::Error), 1);
    EXPECT_TRUE(m_log.Contains("No network view component is attached to \"Plain\""));
}

} // namespace
