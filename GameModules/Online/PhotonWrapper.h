#pragma once
// One per match: creates and destroys networked objects, reads and writes the room's
// properties, lists the players and gives a shared server clock. Online it forwards to the
// realtime service; offline it plays a room with the local player alone, so that the same
// match code runs against the computer with nobody connected.

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"
#include "External/Realtime/Network/NetworkView.h"
#include "External/Realtime/Network/TemplatePool.h"
#include "External/Realtime/RealtimeClient.h"
#include "External/Realtime/Value.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Realtime
{
class NetworkSession;
}

namespace Game
{

// A pairing of the service's server clock with the local real-time clock.
struct TimeSync
{
    int32_t photonServerTimestamp = 0; // the server's milliseconds, a 32-bit counter that wraps
    double localRealTime = 0.0;        // seconds of real time since start when the pair was taken
};

class PhotonWrapper
{
public:
    bool isOnline = true; // online forwards to the service; offline emulates a room of one

    PhotonWrapper();
    PhotonWrapper(const PhotonWrapper&) = delete;
    PhotonWrapper& operator=(const PhotonWrapper&) = delete;

    [[nodiscard]] const Realtime::Player& LocalPlayer() const;
    [[nodiscard]] bool IsMasterClient() const;
    [[nodiscard]] int CurrentRoomPlayerCount() const;
    [[nodiscard]] std::vector<Realtime::Player> PlayerListOthers() const;
    [[nodiscard]] std::vector<Realtime::Player> PlayerList() const;
    // Milliseconds of round trip to the service; 0 offline.
    [[nodiscard]] int GetPing() const;

    // Refreshes the clock pairing when online in a room.
    void TryToSyncServerTime();
    // The shared clock in milliseconds (see TimeSync).
    [[nodiscard]] int32_t ServerTimestampMs();

    void SetCustomRoomProperties(const Realtime::Table& propertiesToSet,
                                 const Realtime::Table& expectedProperties = {});
    [[nodiscard]] Realtime::Table GetCustomRoomProperties() const;
    // Offline: true; online: connected and in a room.
    [[nodiscard]] bool IsConnected() const;

    // The object made from the template named `templateName`; online on every device.
    Engine::GameObject* Instantiate(const std::string& templateName, const Engine::Vector3& position,
                                    const Engine::Quaternion& rotation, uint8_t group = 0,
                                    const Realtime::Value& data = {});
    void Destroy(Realtime::NetworkView& targetView);

    [[nodiscard]] const std::optional<TimeSync>& LastTimeSync() const noexcept { return m_timeSync; }
    [[nodiscard]] bool KnowsTemplateHasNoCallbacks(const std::string& templateName) const
    {
        return m_templatesWithoutMagicCallback.contains(templateName);
    }
    // Tells view wrappers whether this wrapper still exists.
    [[nodiscard]] std::weak_ptr<const int> Liveness() const noexcept { return m_liveness; }

private:
    [[nodiscard]] Realtime::NetworkSession& Session() const;
    [[nodiscard]] bool InRoom() const;
    Engine::GameObject* InstantiateOffline(const std::string& templateName, const Engine::Vector3& position,
                                           const Engine::Quaternion& rotation, uint8_t group,
                                           const Realtime::Value& data);

    Realtime::TemplatePool m_templates;
    std::set<std::string> m_templatesWithoutMagicCallback;
    Realtime::Table m_offlineCustomRoomProperties;
    std::optional<TimeSync> m_timeSync;
    Realtime::Player m_offlinePlayer;
    std::shared_ptr<const int> m_liveness = std::make_shared<const int>(0);
};

} // namespace Game
