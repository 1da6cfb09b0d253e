/*
 * Moves the bomb between floating free and being welded to a ship. Both collision callbacks lead
 * to TryToAttach, which ignores the contact, pushes a bomb that is under water, or calls Attach;
 * Update calls Detach once the towing ship is gone or dead. Attach switches floating off and,
 * depending on the tow settings, gravity and the mass, which Detach puts back. Update also derives
 * the shown side from the tow, and the end of the match destroys the bomb.
 */
#include "Game/Match/Bomb.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/World.h"
#include "Engine/Physics/Collision.h"
#include "Engine/Physics/FixedJoint.h"
#include "Engine/Physics/Rigidbody.h"
#include "Game/Match/CustomGravity.h"
#include "Game/Match/FloatingObject.h"
#include "Game/Match/Health.h"
#include "Game/Match/InterfaceLinking.h"
#include "Game/Match/MatchRules.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/Ship.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Frame/TrackedObject.h"

namespace Game
{

void Bomb::Awake()
{
    m_body = GetComponent<Engine::Rigidbody>();
    m_floating = GetComponent<FloatingObject>();
    Track(*this);
    SetSide(GetGameObject(), PlayerId::Neutral);
    m_shownSide = PlayerId::Neutral;
    // The neutral start is reported as well, but only to a listener that was set before Awake
    // runs.
    if (onSideShown)
        onSideShown(m_shownSide);
}

void Bomb::OnEnable()
{
    if (IEventBus* bus = Services::Get<IEventBus>())
        m_gameFinishedSubscription = bus->Subscribe<Game::OnGameFinished>(
            [this](const Game::OnGameFinished& r) { OnGameFinished(r); });
}

// The subscribed lambda holds a bare pointer to this bomb, so the subscription has to end while
// the bomb still exists.
void Bomb::OnDisable()
{
    if (m_gameFinishedSubscription)
        m_gameFinishedSubscription->Unsubscribe();
    m_gameFinishedSubscription.reset();
}

bool Bomb::UnderWater() const
{
    return GetTransform().Position().y < UNDER_WATER_HEIGHT;
}

void Bomb::OnCollisionEnter(const Engine::Collision& collision)
{
    TryToAttach(collision.rigidbody);
}

// A contact refused at first is tried again while it lasts, since the ship may have settled on the
// sea or the bomb may have come up in the meantime.
void Bomb::OnCollisionStay(const Engine::Collision& collision)
{
    TryToAttach(collision.rigidbody);
}

void Bomb::TryToAttach(Engine::Rigidbody* otherBody)
{
    if (m_attached || !otherBody)
        return;
    Ship* ship = otherBody->GetComponent<Ship>();
    if (!ship || IsPassiveObject(otherBody->GetGameObject()))
        return;
    // A ship still falling onto the sea cannot take the bomb.
    const FloatingObject* floating = ship->GetComponent<FloatingObject>();
    if (floating && floating->AboveWater())
        return;
    if (UnderWater())
    {
        // Below the under-water height the bomb is pushed, not taken, and again at each reported
        // contact until it is up or clear of the ship.
        Escape(*otherBody);
        return;
    }
    // A ship without a Health counts as alive, here as in Update.
    const Health* health = ship->GetComponent<Health>();
    if (!health || !health->IsDead())
        Attach(*ship);
}

void Bomb::Escape(Engine::Rigidbody& otherBody)
{
    if (escapeIfUnderTheShipForce <= 0.0f || !m_body)
        return;
    const Engine::Vector3 direction =
        HorizontalDirection(otherBody.GetTransform().Position(), GetTransform().Position());
    m_body->AddForce(direction * escapeIfUnderTheShipForce);
}

void Bomb::Attach(Ship& target)
{
    m_ship = &target;
    m_attached = true;
    if (m_floating)
        m_floating->SetEnabled(false);
    if (m_body && massInTow >= 0.0f)
    {
        // The free mass is saved before it is overwritten. Detach restores it and sets m_freeMass
        // back to -1, the mark for a mass left alone.
        m_freeMass = m_body->Mass();
        m_body->SetMass(massInTow);
    }
    if (m_body && dragInTow >= 0.0f)
        m_body->SetDrag(dragInTow);
    if (!weighsInTow)
        if (auto* gravity = GetComponent<CustomGravity>())
            gravity->SetEnabled(false);
    if (towOnCentreLine && m_body)
    {
        const Engine::Transform& hull = target.GetTransform();
        Engine::Vector3 local = hull.InverseTransformPoint(GetTransform().Position());
        // Only the offset from the centre line goes: a local point of (1.5, 0.2, 4) becomes (0,
        // 0.2, 4), so its height and its place along the hull stay.
        local.x = 0.0f;
        m_body->MovePosition(hull.TransformPoint(local));
    }
    Engine::FixedJoint& joint = GetGameObject().AddComponent<Engine::FixedJoint>();
    joint.SetConnectedBody(target.GetComponent<Engine::Rigidbody>());
    m_joint = &joint;
}

void Bomb::Detach()
{
    m_attached = false;
    m_ship.Reset();
    if (m_floating)
        m_floating->SetEnabled(true);
    if (m_body && m_freeMass >= 0.0f)
        m_body->SetMass(m_freeMass);
    if (auto* gravity = GetComponent<CustomGravity>())
        gravity->SetEnabled(true);
    m_freeMass = -1.0f;
    // At once: the bomb must float free in this very step, not at the end of the frame.
    if (m_joint)
        Engine::DestroyImmediate(*m_joint);
    m_joint.Reset();
}

void Bomb::Update()
{
    m_underWaterTimer = UnderWater() ? m_underWaterTimer + Engine::Time::DeltaTime() : 0.0f;

    if (m_attached)
    {
        // The release must come before the side is read below, where m_ship is used without a
        // check. After Detach m_attached is false, so the side falls back to Neutral.
        const Health* health = m_ship ? m_ship->GetComponent<Health>() : nullptr;
        if (!m_ship || (health && health->IsDead()))
            Detach();
    }

    const int32_t side = m_attached ? m_ship->OwnerId() : PlayerId::Neutral;
    // Comparing with the last side shown keeps the listener to one call per change instead of one
    // per frame.
    if (side != m_shownSide)
        ShowSide(side);
}

void Bomb::ShowSide(int32_t side)
{
    m_shownSide = side;
    SetSide(GetGameObject(), side);
    if (onSideShown)
        onSideShown(side);
}

void Bomb::OnGameFinished(const Game::OnGameFinished&)
{
    if (explosionEffectTemplate)
    {
        const InterfaceLinking* linking = InterfaceLinking::Find();
        Engine::GameObject& effect =
            Engine::Instantiate(explosionEffectTemplate, GetTransform().Position(), Engine::IdentityRotation,
                                linking ? linking->effects.Get() : nullptr);
        // The effect is an object apart from the bomb, so it can outlast it and is removed after
        // 10 seconds.
        Engine::Destroy(effect, 10.0f);
    }
    Engine::Destroy(GetGameObject());
}

} // namespace Game
