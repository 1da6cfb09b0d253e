#pragma once
// The realtime client inside the engine: one per world, polled at step 2 of every frame
// (EarlyUpdate, before any game code runs), with the room's networked objects. It makes the
// objects that other devices create, destroys those they destroy, runs the remote calls that
// reach this device and keeps each view's owner.

#include "Engine/Core/Math.h"
#include "Engine/Core/World.h"
#include "External/Realtime/Network/NetworkView.h"
#include "External/Realtime/Network/TemplatePool.h"
#include "External/Realtime/RealtimeClient.h"

#include <map>
#include <string>

namespace Realtime
{

class NetworkSession final : public Engine::ISystem, public IClientListener
{
public:
    explicit NetworkSession(Engine::World& world);
    ~NetworkSession() override;

    // The session of the current world (made on first use).
    [[nodiscard]] static NetworkSession& Current();

    [[nodiscard]] RealtimeClient& Client() noexcept { return m_client; }
    [[nodiscard]] const RealtimeClient& Client() const noexcept { return m_client; }

    // Makes the object here and on every device in the room; null (logged) when not in a
    // room or when the template is unknown. `data` reaches every copy as its creation data.
    Engine::GameObject* Instantiate(const std::string& templateName, const Engine::Vector3& position,
                                    const Engine::Quaternion& rotation, uint8_t group, const Value& data);
    // Destroys the view's object here and on every device.
    void Destroy(NetworkView& view);
    // Runs `method` of the view on the devices `target` names; this device's own copy runs at
    // once when the target includes it.
    void RemoteCall(NetworkView& view, const std::string& method, Target target, const Array& arguments);
    void TransferOwnership(NetworkView& view, int32_t newOwner);

    [[nodiscard]] NetworkView* FindView(int32_t viewId) const;
    [[nodiscard]] size_t ViewCount() const noexcept { return m_views.size(); }

    // ISystem
    void EarlyUpdate() override;
    [[nodiscard]] int Order() const override { return -100; }

    // IClientListener
    void OnInstantiated(const ToClient::Instantiated& message) override;
    void OnDestroyed(int32_t viewId) override;
    void OnRemoteCall(const ToClient::RpcCall& call) override;
    void OnOwnerChanged(int32_t viewId, int32_t owner) override;
    void OnLeftRoom() override;

private:
    friend class NetworkView;

    Engine::GameObject* Build(const std::string& templateName, const Engine::Vector3& position,
                              const Engine::Quaternion& rotation, uint8_t group, const Value& data,
                              int32_t viewId, int32_t owner, const Player& sender);
    void Register(NetworkView& view);
    void Forget(NetworkView& view);
    [[nodiscard]] Player PlayerOf(int32_t actor) const;

    Engine::World* m_world;
    RealtimeClient m_client;
    TemplatePool m_pool;
    std::map<int32_t, Engine::Ref<NetworkView>> m_views;
};

} // namespace Realtime
