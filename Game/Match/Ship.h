#pragma once
// The root component of a hull: it ties together the hull's health, body, collider, side,
// slots and attachments, and handles the ship's death (explode, announce, go passive, sink).

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Game/Match/Health.h"
#include "Game/Match/Passive.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine
{
class Collider;
class Rigidbody;
} // namespace Engine

namespace Game
{

class ChangedColors;
class PlayerId;

// The text of the energy-cost label above a docked ship. A plain holder until the label's
// picture exists; the text keeps its inline sprite tag ("<sprite=0>3").
class EnergyCostText final : public Engine::Component
{
public:
    std::string text;
};

class Ship final : public Engine::Component
{
public:
    // ---- Parts, wired by the hull template before the object wakes.
    void SetHealth(Health* health) noexcept { m_health = health; }
    void SetCollider(Engine::Collider* collider) noexcept;
    void SetBody(Engine::Rigidbody* body) noexcept;
    void SetAttachmentsContainer(Engine::Transform* container) noexcept
    {
        m_attachmentsContainer = container;
    }
    void AddAttachmentSlot(Engine::Transform& slot) { m_attachmentSlots.emplace_back(slot); }
    void SetPlayerId(PlayerId* playerId) noexcept;
    // ChangedColors lives with the presentation; a template sets it when it has one.
    template <class C> void SetShipColors(C* colors) noexcept { m_shipColors = colors; }
    void SetExplosionEffect(Engine::GameObject* effect) noexcept { m_explosionEffect = effect; }
    void SetEnergyCostContainer(Engine::GameObject* container, EnergyCostText* text) noexcept;

    // ---- Properties.
    [[nodiscard]] Health* GetHealth() const noexcept { return m_health.Get(); }
    [[nodiscard]] Engine::Collider* SelfCollider() const noexcept { return m_collider.Get(); }
    [[nodiscard]] Engine::Rigidbody* SelfBody() const noexcept { return m_body.Get(); }
    [[nodiscard]] Engine::Transform* AttachmentsContainer() const noexcept
    {
        return m_attachmentsContainer.Get();
    }
    // Slot id n is the n-th element.
    using SlotList =
        std::vector<Engine::Ref<Engine::Transform>, Engine::PoolAllocator<Engine::Ref<Engine::Transform>>>;
    [[nodiscard]] const SlotList& AttachmentSlots() const noexcept { return m_attachmentSlots; }
    [[nodiscard]] ChangedColors* ShipColors() const noexcept { return m_shipColors.Get(); }
    [[nodiscard]] Engine::GameObject* ExplosionEffect() const noexcept { return m_explosionEffect.Get(); }
    [[nodiscard]] Engine::GameObject* EnergyCostContainer() const noexcept
    {
        return m_energyCostContainer.Get();
    }
    [[nodiscard]] EnergyCostText* EnergyCostLabel() const noexcept { return m_energyCostText.Get(); }
    // Side of the ship; Neutral when it has no PlayerId.
    [[nodiscard]] int32_t OwnerId() const noexcept;
    [[nodiscard]] bool BelongsToLocalPlayer() const noexcept;
    // IsPassiveObject of the ship's object, asked every frame of every ship: the Passive is kept.
    [[nodiscard]] bool IsPassive() const { return m_passive.IsSet(GetGameObject()); }

    // Shows the cost above the ship as "<sprite=0>{cost}". With `detach` the label moves
    // under the scene's effects container (world position kept) so that it stays still
    // while a docked ship rocks.
    void ShowEnergyCost(int32_t cost, bool detach);
    void HideEnergyCost();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnDied(Ship* killer);

    Engine::Ref<Health> m_health;
    Engine::Ref<Engine::Collider> m_collider;
    Engine::Ref<Engine::Rigidbody> m_body;
    Engine::Ref<Engine::Transform> m_attachmentsContainer;
    SlotList m_attachmentSlots; // pooled: every spawn builds one
    Engine::Ref<PlayerId> m_playerId;
    Engine::Ref<ChangedColors> m_shipColors;
    Engine::Ref<Engine::GameObject> m_explosionEffect;     // inactive until the ship dies
    Engine::Ref<Engine::GameObject> m_energyCostContainer; // may leave the ship (detach)
    Engine::Ref<EnergyCostText> m_energyCostText;
    Engine::Ref<Health> m_subscribedHealth; // the health whose onDiedEx holds our handler
    Callback<Ship*>::Token m_deathToken = 0;
    mutable PassiveLookup m_passive;
};

} // namespace Game
