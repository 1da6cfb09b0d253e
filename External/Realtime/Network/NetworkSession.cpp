/*
 * Ties engine objects to the views of a realtime room. NetworkSession maps view ids to NetworkView
 * components, sends local actions through its client and applies the client's callbacks to the
 * views found by id. Local and remote creation meet in Build, which sets up and registers the
 * view. A view's m_session is its link back: it is set by Register and cleared when the view is
 * forgotten, the room is left or the session ends.
 */
#include "External/Realtime/Network/NetworkSession.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"

#include <chrono>
#include <vector>

namespace Realtime
{
namespace
{

Engine::Vector3 ToEngine(const Vector& v)
{
    return {v.x, v.y, v.z};
}
Engine::Quaternion ToEngine(const Rotation& r)
{
    // The engine's constructor takes w first while the wire keeps it last: the wire's 0, 0, 0, 1
    // becomes 1, 0, 0, 0.
    return Engine::Quaternion(r.w, r.x, r.y, r.z);
}
Vector ToWire(const Engine::Vector3& v)
{
    return {v.x, v.y, v.z};
}
Rotation ToWire(const Engine::Quaternion& q)
{
    return {q.x, q.y, q.z, q.w};
}

} // namespace

// A view with no session, with id 0 or outside a room counts as mine, so local objects can be
// controlled without a network.
bool NetworkView::IsMine() const noexcept
{
    if (!m_session || m_viewId == 0 || !m_session->Client().InRoom())
        return true;
    return m_owner == m_session->Client().LocalPlayer().actor;
}

void NetworkView::RegisterRemoteMethod(std::string name, RemoteMethod method)
{
    m_methods[std::move(name)] = std::move(method);
}

// Returns false when the method isn't registered. The error is logged once per name and view, so
// that repeated calls don't flood the log.
bool NetworkView::Invoke(const std::string& name, const Array& arguments, const MessageInfo& info)
{
    auto it = m_methods.find(name);
    if (it == m_methods.end())
    {
        if (!m_reportedMissing[name])
            Engine::Log::Error("[Realtime] \"" + GetGameObject().Name() + "\" has no remote method \"" +
                               name + "\"");
        m_reportedMissing[name] = true;
        return false;
    }
    it->second(arguments, info);
    return true;
}

void NetworkView::OnDestroy()
{
    if (m_session)
        m_session->Forget(*this);
}

NetworkSession::NetworkSession(Engine::World& world) : m_world(&world)
{
    m_client.AddListener(*this);
}

// Views may outlive the session, so their links are cleared; otherwise OnDestroy would call Forget
// on a session that is gone.
NetworkSession::~NetworkSession()
{
    m_client.RemoveListener(*this);
    for (auto& [id, view] : m_views)
        if (view)
            view->m_session = nullptr;
}

NetworkSession& NetworkSession::Current()
{
    return Engine::World::Current().GetSystem<NetworkSession>();
}

void NetworkSession::EarlyUpdate()
{
    m_client.Service();
}

// An actor who isn't in the room gives a Player with only the actor number set, so callers always
// get a sender to pass on.
Player NetworkSession::PlayerOf(int32_t actor) const
{
    if (const Room* room = m_client.CurrentRoom())
        if (const Player* player = room->FindPlayer(actor))
            return *player;
    Player unknown;
    unknown.actor = actor;
    return unknown;
}

void NetworkSession::Register(NetworkView& view)
{
    view.m_session = this;
    m_views[view.m_viewId] = Engine::Ref<NetworkView>(view);
}

// The entry is erased only if it still refers to this view, as Register may have put another view
// under the same id. A second call does no harm.
void NetworkSession::Forget(NetworkView& view)
{
    auto it = m_views.find(view.m_viewId);
    if (it != m_views.end() && it->second.Is(&view))
        m_views.erase(it);
    view.m_session = nullptr;
}

NetworkView* NetworkSession::FindView(int32_t viewId) const
{
    auto it = m_views.find(viewId);
    return it == m_views.end() ? nullptr : it->second.Get();
}

// Creates the object and networks its first view, for local and remote creation alike. Returns
// null if the pool makes no object or the template has no view; in the latter case the object goes
// back to the pool.
Engine::GameObject* NetworkSession::Build(const std::string& templateName, const Engine::Vector3& position,
                                          const Engine::Quaternion& rotation, uint8_t group,
                                          const Value& data, int32_t viewId, int32_t owner,
                                          const Player& sender)
{
    Engine::GameObject* object = m_pool.Instantiate(templateName, position, rotation);
    if (!object)
        return nullptr;
    std::vector<NetworkView*> views;
    object->GetComponentsInChildren(views, true);
    if (views.empty())
    {
        Engine::Log::Error("[Realtime] the template \"" + templateName +
                           "\" has no NetworkView to network it by");
        m_pool.Destroy(*object);
        return nullptr;
    }
    // One id per object: its first view carries it; further views stay local.
    NetworkView& view = *views.front();
    if (views.size() > 1)
        Engine::Log::Warning("[Realtime] \"" + templateName +
                             "\" has several views; only the first is networked");
    view.m_viewId = viewId;
    view.m_owner = owner;
    // The creator follows from the id and stays the same when ownership moves. With 1000 ids per
    // actor, view 2003 would come from actor 2.
    view.m_creator = viewId / RealtimeClient::VIEWS_PER_ACTOR;
    view.m_instantiationData = data;
    view.group = group;
    // Registered with its fields filled before activation and the listeners' calls, so that these
    // can already read the owner and data and find the view by id.
    Register(view);
    object->SetActive(true);
    const MessageInfo info{sender, m_client.ServerTimestamp(), Engine::Ref<NetworkView>(view)};
    std::vector<IOnNetworkInstantiate*> listeners;
    object->GetComponents(listeners);
    for (IOnNetworkInstantiate* listener : listeners)
        listener->OnNetworkInstantiate(info);
    return object;
}

Engine::GameObject* NetworkSession::Instantiate(const std::string& templateName,
                                                const Engine::Vector3& position,
                                                const Engine::Quaternion& rotation, uint8_t group,
                                                const Value& data)
{
    if (!m_client.InRoom())
    {
        Engine::Log::Error("[Realtime] can't make \"" + templateName + "\" over the network outside a room");
        return nullptr;
    }
    const int32_t viewId = m_client.AllocateViewId();
    Engine::GameObject* object = Build(templateName, position, rotation, group, data, viewId,
                                       m_client.LocalPlayer().actor, m_client.LocalPlayer());
    // Announced only after the local build succeeded, so the others aren't told of an object that
    // its creator lacks.
    if (object)
        m_client.SendInstantiate({viewId, templateName, ToWire(position), ToWire(rotation), group, data});
    return object;
}

void NetworkSession::Destroy(NetworkView& view)
{
    // Sent before Forget, which clears the session link tested here.
    if (view.m_session == this && m_client.InRoom())
        m_client.SendDestroy(view.m_viewId);
    Forget(view);
    Engine::Destroy(view.GetGameObject());
}

void NetworkSession::RemoteCall(NetworkView& view, const std::string& method, Target target,
                                const Array& arguments)
{
    // All and AllBuffered run here at once, besides being sent. A call to the master client made
    // by the master itself runs here and isn't sent. Outside a room nothing is sent, but the local
    // part still runs.
    const bool runsHere = target == Target::All || target == Target::AllBuffered ||
                          (target == Target::MasterClient && m_client.IsMasterClient());
    if (m_client.InRoom() && view.m_session == this && !(target == Target::MasterClient && runsHere))
        m_client.SendRemoteCall(view.m_viewId, method, target, arguments);
    if (runsHere)
        view.Invoke(method, arguments,
                    {m_client.LocalPlayer(), m_client.ServerTimestamp(), Engine::Ref<NetworkView>(view)});
}

// Only sends the request; m_owner changes when OnOwnerChanged arrives.
void NetworkSession::TransferOwnership(NetworkView& view, int32_t newOwner)
{
    if (view.m_session == this && m_client.InRoom())
        m_client.SendTransferOwnership(view.m_viewId, newOwner);
}

void NetworkSession::OnInstantiated(const ToClient::Instantiated& m)
{
    // An id that already has a view is ignored, so a repeated message makes no second object.
    if (FindView(m.viewId))
        return;
    Build(m.templateName, ToEngine(m.position), ToEngine(m.rotation), m.group, m.data, m.viewId, m.owner,
          PlayerOf(m.viewId / RealtimeClient::VIEWS_PER_ACTOR));
}

void NetworkSession::OnDestroyed(int32_t viewId)
{
    if (NetworkView* view = FindView(viewId))
    {
        Forget(*view);
        Engine::Destroy(view->GetGameObject());
    }
}

void NetworkSession::OnRemoteCall(const ToClient::RpcCall& call)
{
    NetworkView* view = FindView(call.viewId);
    if (!view)
        return; // the object went before the call arrived
    view->Invoke(call.method, call.arguments,
                 {PlayerOf(call.sender), m_client.ServerTimestamp(), Engine::Ref<NetworkView>(*view)});
}

void NetworkSession::OnOwnerChanged(int32_t viewId, int32_t owner)
{
    if (NetworkView* view = FindView(viewId))
        view->m_owner = owner;
}

// The room's objects exist only in the room.
void NetworkSession::OnLeftRoom()
{
    // The map is emptied before the objects are destroyed, so that a Forget or Register called
    // during destruction can't disturb this loop.
    std::map<int32_t, Engine::Ref<NetworkView>> views;
    views.swap(m_views);
    for (auto& [id, view] : views)
        if (view)
        {
            view->m_session = nullptr;
            Engine::Destroy(view->GetGameObject());
        }
}

} // namespace Realtime
