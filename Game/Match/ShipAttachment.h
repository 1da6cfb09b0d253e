#pragma once
// The root component of an attachment fitted to a ship's slot (its weapon is a separate
// component on the same template).

#include "Engine/Core/Component.h"

#include <cstdint>

namespace Game
{

class PlayerId;
class Ship;

class ShipAttachment final : public Engine::Component
{
public:
    int32_t attachmentId = 0; // index of the kind in ShipsConfig.attachments
    int32_t shipSlotId = 0;   // index of the slot it is fitted to
    Engine::Ref<Ship> owner;  // the ship it is fitted to

    // Its own side; else the live owner's; else Neutral. Never fails.
    [[nodiscard]] int32_t OwnerId();

    void Awake() override;
    void Start() override;

private:
    Engine::Ref<PlayerId> m_playerId; // cached own side component
};

} // namespace Game
