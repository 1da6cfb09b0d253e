/*
 * Binds a hull's parts together and turns the death of its health into effects the rest of the
 * match can see. Awake fills in the parts a template left unset, so the setters belong before it;
 * OnEnable then attaches the death handler to the health found, and OnDisable takes it off again.
 * When that health reports a death, the handler shows the explosion, posts OnShipKilled, marks the
 * object passive and starts the sinking. The energy-cost label is looked after separately, because
 * it can be moved out of the ship's own hierarchy.
 */
#include "Game/Match/Ship.h"

#include "Engine/Core/World.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Game/Match/FloatingObject.h"
#include "Game/Match/InterfaceLinking.h"
#include "Game/Match/Passive.h"
#include "Game/Match/PlayerId.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Frame/TrackedObject.h"

#include <fmt/format.h>

namespace Game
{

void Ship::SetCollider(Engine::Collider* collider) noexcept
{
    m_collider = collider;
}

void Ship::SetBody(Engine::Rigidbody* body) noexcept
{
    m_body = body;
}

void Ship::SetPlayerId(PlayerId* playerId) noexcept
{
    m_playerId = playerId;
}

void Ship::SetEnergyCostContainer(Engine::GameObject* container, EnergyCostText* text) noexcept
{
    m_energyCostContainer = container;
    m_energyCostText = text;
}

// The wired PlayerId wins. The lookup on the ship's own object covers a call made while none is
// wired, and it is not cached because the method is const.
int32_t Ship::OwnerId() const noexcept
{
    if (const PlayerId* id = m_playerId.Get())
        return id->Id;
    const PlayerId* own = GetComponent<PlayerId>();
    return own ? own->Id : PlayerId::Neutral;
}

bool Ship::BelongsToLocalPlayer() const noexcept
{
    return OwnerId() == PlayerId::LocalPlayer;
}

void Ship::Awake()
{
    // Parts a template left unset are the ones on the same object.
    if (!m_health)
        m_health = GetComponent<Health>();
    if (!m_playerId)
        m_playerId = GetComponent<PlayerId>();
    if (!m_body)
        m_body = GetComponent<Engine::Rigidbody>();
    if (!m_collider)
        m_collider = GetComponent<Engine::Collider>();
    Track(*this);
}

void Ship::OnEnable()
{
    if (Health* health = m_health.Get())
    {
        // SetHealth can swap m_health while the ship is enabled, so the health that holds the
        // handler is remembered separately and OnDisable removes the token from that one.
        m_subscribedHealth = health;
        m_deathToken = health->onDiedEx.Add([this](Ship* killer) { OnDied(killer); });
    }
}

void Ship::OnDisable()
{
    if (Health* health = m_subscribedHealth.Get())
        health->onDiedEx.Remove(m_deathToken);
    m_subscribedHealth.Reset();
    m_deathToken = 0;
}

void Ship::OnDestroy()
{
    // A detached label lives outside the ship and would outlive it.
    if (Engine::GameObject* label = m_energyCostContainer.Get())
        if (!label->GetTransform().IsChildOf(GetTransform()))
            Engine::Destroy(*label);
}

void Ship::OnDied(Ship* killer)
{
    if (Engine::GameObject* explosion = m_explosionEffect.Get())
        explosion->SetActive(true);
    if (IEventBus* bus = Services::Get<IEventBus>())
        bus->Post(OnShipKilled{Engine::Ref<Ship>(this), Engine::Ref<Ship>(killer)});
    // A Passive already on the object is switched on instead of adding a second one; both branches
    // leave the dead ship with its flag set.
    if (Passive* passive = GetComponent<Passive>())
        passive->IsPassive = true;
    else
        GetGameObject().AddComponent<Passive>(true);
    if (FloatingObject* floating = GetComponent<FloatingObject>())
        floating->Drown();
}

void Ship::ShowEnergyCost(int32_t cost, bool detach)
{
    Engine::GameObject* label = m_energyCostContainer.Get();
    if (!label)
        return;
    label->SetActive(true);
    if (EnergyCostText* text = m_energyCostText.Get())
        text->text = fmt::format("<sprite=0>{0}", cost);
    if (!detach)
        return;
    // Without a match scene's effects container the label goes to the scene root.
    const InterfaceLinking* linking = InterfaceLinking::Find();
    label->GetTransform().SetParent(linking ? linking->effects.Get() : nullptr, true);
}

void Ship::HideEnergyCost()
{
    if (Engine::GameObject* label = m_energyCostContainer.Get())
        label->SetActive(false);
}

} // namespace Game
