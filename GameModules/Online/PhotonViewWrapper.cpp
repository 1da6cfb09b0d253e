/*
 * Lets game code ask about ownership and instantiation data in the same way online and offline.
 * Each wrapper points to a PhotonWrapper whose isOnline flag picks the source: the object's
 * network view when online, local answers when offline. The extension functions attach wrappers to
 * objects with a network view, or disable the network components, over one subtree or a whole
 * scene.
 */
#include "GameModules/Online/PhotonViewWrapper.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "External/Realtime/Network/NetworkSession.h"
#include "GameModules/Online/PhotonViewWrapperExtensions.h"

#include <vector>

namespace Game
{

PhotonWrapper* PhotonViewWrapper::photonWrapper() const noexcept
{
    // The raw pointer is used only while the weak liveness token holds; once the PhotonWrapper is
    // destroyed, the answer is null instead of a dangling pointer.
    return m_photonWrapperAlive.expired() ? nullptr : m_photonWrapper;
}

void PhotonViewWrapper::SetPhotonWrapper(PhotonWrapper* wrapper)
{
    m_photonWrapper = wrapper;
    m_photonWrapperAlive = wrapper ? wrapper->Liveness() : std::weak_ptr<const int>();
}

bool PhotonViewWrapper::isOnline() const noexcept
{
    const PhotonWrapper* wrapper = photonWrapper();
    // With no wrapper set, or after it has died, the object counts as online.
    return !wrapper || wrapper->isOnline;
}

bool PhotonViewWrapper::IsMine() const
{
    // Offline there is no other owner, so every object belongs to the local player.
    if (!isOnline())
        return true;
    const Realtime::NetworkView* view = photonView();
    return view && view->IsMine();
}

const Realtime::Value& PhotonViewWrapper::InstantiationData() const
{
    if (!isOnline())
        return m_instantiationData;
    // Static because a reference is returned: it has to outlive the call when there is no view.
    static const Realtime::Value none;
    const Realtime::NetworkView* view = photonView();
    return view ? view->InstantiationData() : none;
}

Realtime::NetworkView* PhotonViewWrapper::photonView() const
{
    if (!m_lookedUp)
    {
        // Set before the search, so a missing view is searched for and logged once, not on every
        // call. The view therefore has to be attached before the first call, as a later one is not
        // picked up.
        m_lookedUp = true;
        m_cachedPhotonView = GetComponent<Realtime::NetworkView>();
        if (!m_cachedPhotonView)
            Engine::Log::Error("No network view component is attached to \"" + GetGameObject().Name() + "\"");
    }
    return m_cachedPhotonView.Get();
}

void PhotonViewWrapper::TransferOwnership(int32_t newOwnerActor)
{
    // Ownership has no meaning offline, where IsMine is true for everyone.
    if (!isOnline())
        return;
    if (Realtime::NetworkView* view = photonView())
        Realtime::NetworkSession::Current().TransferOwnership(*view, newOwnerActor);
}

void PhotonViewWrapper::SendOnline(const std::string& methodName, Realtime::Target target,
                                   const Realtime::Array& arguments)
{
    if (Realtime::NetworkView* view = photonView())
        Realtime::NetworkSession::Current().RemoteCall(*view, methodName, target, arguments);
}

namespace PhotonViewWrapperExtensions
{
namespace
{

template <class F> void ForEachInTree(Engine::GameObject& root, F&& visit)
{
    // Parents are visited before their children, inactive or not, as no state is checked.
    visit(root);
    for (Engine::Transform* child : root.GetTransform().Children())
        ForEachInTree(child->GetGameObject(), visit);
}

template <class F> void ForEachRootOfScene(Engine::GameObject& gameObject, F&& visit)
{
    // The roots are copied into a list first, so the visits do not run over the world's own
    // collection.
    std::vector<Engine::GameObject*> roots;
    gameObject.GetWorld().GetRootObjects(gameObject.SceneId(), roots);
    for (Engine::GameObject* root : roots)
        visit(*root);
}

} // namespace

PhotonViewWrapper* GetPhotonViewWrapper(Engine::GameObject& gameObject, bool createIfAbsent)
{
    if (PhotonViewWrapper* existing = gameObject.GetComponent<PhotonViewWrapper>())
        return existing;
    return createIfAbsent ? &gameObject.AddComponent<PhotonViewWrapper>() : nullptr;
}

PhotonViewWrapper& InjectPhotonViewWrapper(Engine::GameObject& gameObject, PhotonWrapper* photonWrapper)
{
    // Asking with true creates the missing wrapper, so the dereference cannot meet null.
    PhotonViewWrapper& wrapper = *GetPhotonViewWrapper(gameObject, true);
    // An existing wrapper is pointed to the new PhotonWrapper; passing null puts it back to the
    // online default.
    wrapper.SetPhotonWrapper(photonWrapper);
    return wrapper;
}

void InjectPhotonViewWrapperInChildren(Engine::GameObject& gameObject, PhotonWrapper* photonWrapper)
{
    // Views are gathered before any wrapper is added, so the search does not walk component lists
    // that are being changed.
    std::vector<Realtime::NetworkView*> views;
    gameObject.GetComponentsInChildren(views, true);
    for (Realtime::NetworkView* view : views)
        InjectPhotonViewWrapper(view->GetGameObject(), photonWrapper);
}

void DisableAllPhotonViewsInChildren(Engine::GameObject& gameObject)
{
    ForEachInTree(gameObject,
                  [](Engine::GameObject& object)
                  {
                      for (const auto& component : object.Components())
                          if (dynamic_cast<Realtime::NetworkView*>(component.get()) ||
                              dynamic_cast<Realtime::NetworkSyncComponent*>(component.get()))
                              component->SetEnabled(false);
                  });
}

void InjectPhotonViewWrapperInSameScene(Engine::GameObject& gameObject, PhotonWrapper* photonWrapper)
{
    // The given object only selects the scene: its siblings and other roots are covered too, not
    // just its own children.
    ForEachRootOfScene(gameObject, [&](Engine::GameObject& root)
                       { InjectPhotonViewWrapperInChildren(root, photonWrapper); });
}

void DisableAllPhotonViewsInSameScene(Engine::GameObject& gameObject)
{
    ForEachRootOfScene(gameObject, [](Engine::GameObject& root) { DisableAllPhotonViewsInChildren(root); });
}

} // namespace PhotonViewWrapperExtensions

} // namespace Game
