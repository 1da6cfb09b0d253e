#pragma once
// The realtime service's view of a networked object: its id in the room, its owner, its
// creation data, and the remote calls it answers by name. The session (NetworkSession.h)
// gives views their ids and routes calls to them.

#include "Engine/Core/Component.h"
#include "External/Realtime/RealtimeClient.h"
#include "External/Realtime/Value.h"

#include <functional>
#include <map>
#include <string>

namespace Realtime
{

// Who sent a remote call or made an object, and when.
struct MessageInfo
{
    Player sender;
    int32_t timestamp = 0; // milliseconds
    Engine::Ref<class NetworkView> view;
};

using RemoteMethod = std::function<void(const Array& arguments, const MessageInfo& info)>;

class NetworkView final : public Engine::Component
{
public:
    uint8_t group = 0; // interest group

    [[nodiscard]] int32_t ViewId() const noexcept { return m_viewId; }
    [[nodiscard]] int32_t OwnerActor() const noexcept { return m_owner; }
    [[nodiscard]] int32_t CreatorActor() const noexcept { return m_creator; }
    // Owned by the local player; a view not (or no longer) in a room belongs to whoever holds it.
    [[nodiscard]] bool IsMine() const noexcept;
    [[nodiscard]] const Value& InstantiationData() const noexcept { return m_instantiationData; }

    // Answers calls named `name` from other devices (and local calls that include this one).
    void RegisterRemoteMethod(std::string name, RemoteMethod method);
    // Runs the method named `name`; false (and logged once per name) when there is none.
    bool Invoke(const std::string& name, const Array& arguments, const MessageInfo& info);

    void OnDestroy() override;

private:
    friend class NetworkSession;

    int32_t m_viewId = 0;
    int32_t m_owner = 0;
    int32_t m_creator = 0;
    int32_t m_localActor = 0; // the local player's actor when the view was last told
    Value m_instantiationData;
    std::map<std::string, RemoteMethod, std::less<>> m_methods;
    std::map<std::string, bool, std::less<>> m_reportedMissing;
    class NetworkSession* m_session = nullptr; // set while the view is registered
};

// The base of service components that stream an object's state (a transform, a rigid body)
// to the other devices. Objects made by the match wrappers switch them off.
class NetworkSyncComponent : public Engine::Component
{
};

// Implemented by components that want to hear when their object was made over the network.
class IOnNetworkInstantiate
{
public:
    virtual ~IOnNetworkInstantiate() = default;
    virtual void OnNetworkInstantiate(const MessageInfo& info) = 0;
};

} // namespace Realtime
