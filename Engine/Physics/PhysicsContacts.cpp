// Contacts: the collider pairs that touch after a step, compared with those of the step
// before, give enter, stay and exit; each is delivered once per pair to both sides (the
// collider's object and, when different, the object of its body).
//
// Buffers are members reused step after step; both lists are sorted by pair key so that
// the comparison is one merge with no allocation. Callbacks may destroy anything: events
// hold `Ref`s and registration ids and are checked again before each delivery.

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/TypeInfo.h"
#include "Engine/Core/World.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/PhysicsDetail.h"
#include "Engine/Physics/Rigidbody.h"

#include <algorithm>
#include <optional>

namespace Engine::PhysicsDetail
{
namespace
{

[[nodiscard]] constexpr uint64_t PairKey(uint32_t low, uint32_t high) noexcept
{
    return (static_cast<uint64_t>(low) << 32) | high;
}

// Marks a pair dropped during delivery; no pair has it (ids count up from 1, `a` the lower).
constexpr uint64_t DroppedKey = ~uint64_t{0};

// True when `collider` is still registered as `id` (not removed, not re-added since).
[[nodiscard]] bool IsRegistered(const Collider* collider, uint32_t id) noexcept
{
    return collider && collider->State() && collider->State()->id == id;
}

template <class Call> void CallContactHook(Component& component, const char* hook, Call&& call)
{
    try
    {
        call();
    }
    catch (...)
    {
        Log::Exception(std::current_exception(), ShortTypeName(RuntimeTypeKeyOf(component)) + "." + hook);
    }
}

// Every live, enabled component of `object` that `wants` the event, by index: callbacks may
// add components, or destroy the object (the handle is taken at the first receiver, as most
// stays find none).
template <class Wants, class Call> void ForEachReceiver(GameObject* object, Wants&& wants, Call&& call)
{
    if (!object)
        return;
    std::optional<Ref<GameObject>> alive;
    for (size_t i = 0; i < object->Components().size(); ++i)
    {
        Component& component = *object->Components()[i];
        if (!wants(component) || !component.IsActiveAndEnabled())
            continue;
        if (!alive)
            alive.emplace(object);
        call(component);
        if (!*alive)
            return;
    }
}

// Whether any live component of the objects still listens to collision stays.
[[nodiscard]] bool AnyListensToCollisionStay(const GameObject* a, const GameObject* b)
{
    for (const GameObject* object : {a, b})
        if (object)
            for (const auto& component : object->Components())
                if (component->ListensToCollisionStay() && component->IsActiveAndEnabled())
                    return true;
    return false;
}

[[nodiscard]] btVector3 VelocityAt(const Rigidbody* rigidbody, const btVector3& point)
{
    if (!rigidbody || !rigidbody->State())
        return {0, 0, 0};
    const BodyState& body = *rigidbody->State();
    const btVector3 arm = point - body.body->getCenterOfMassPosition();
    return body.previousVelocity + body.previousAngularVelocity.cross(arm);
}

} // namespace

void Simulation::CollectTouches()
{
    m_touches.clear();
    const int manifolds = m_dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m)
    {
        const btPersistentManifold& manifold = *m_dispatcher.getManifoldByIndexInternal(m);
        const btCollisionObject& object0 = *manifold.getBody0();
        const btCollisionObject& object1 = *manifold.getBody1();
        for (int p = 0; p < manifold.getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold.getContactPoint(p);
            // Bullet keeps points of nearly touching shapes; only these touch.
            if (point.getDistance() > 0.0f)
                continue;
            ShapeState* a = ShapeOf(object0, point.m_index0);
            ShapeState* b = ShapeOf(object1, point.m_index1);
            if (!a || !b || a == b)
                continue;
            PointRecord record{point.getPositionWorldOnA(), point.getPositionWorldOnB(),
                               point.m_normalWorldOnB, point.getDistance(), point.getAppliedImpulse()};
            if (a->id > b->id)
            {
                std::swap(a, b);
                std::swap(record.onA, record.onB);
                record.normalOnB = -record.normalOnB;
            }
            m_touches.push_back({PairKey(a->id, b->id), a, b, record});
        }
    }
    std::sort(m_touches.begin(), m_touches.end(),
              [](const Touch& x, const Touch& y) { return x.key < y.key; });
}

void Simulation::MergeTouches()
{
    // Pairs move out of the old list, which is dropped after the swap.
    m_nextPairs.clear();
    m_exits.clear();
    m_events.clear();
    m_points.clear();
    size_t t = 0;
    size_t p = 0;
    while (t < m_touches.size() || p < m_pairs.size())
    {
        const bool touchFirst =
            t < m_touches.size() && (p >= m_pairs.size() || m_touches[t].key < m_pairs[p].key);
        const bool pairFirst =
            p < m_pairs.size() && (t >= m_touches.size() || m_pairs[p].key < m_touches[t].key);
        if (pairFirst)
        {
            m_events.push_back({ContactKind::Exit, static_cast<uint32_t>(m_exits.size()), 0, 0});
            m_exits.push_back(std::move(m_pairs[p]));
            ++p;
            continue;
        }
        const uint64_t key = m_touches[t].key;
        const auto first = static_cast<uint32_t>(m_points.size());
        const Touch& touch = m_touches[t];
        for (; t < m_touches.size() && m_touches[t].key == key; ++t)
            m_points.push_back(m_touches[t].point);
        const auto count = static_cast<uint32_t>(m_points.size()) - first;
        const auto index = static_cast<uint32_t>(m_nextPairs.size());
        if (touchFirst)
        {
            m_events.push_back({ContactKind::Enter, index, first, count});
            m_nextPairs.push_back({key, touch.a->id, touch.b->id, Ref<Collider>(touch.a->owner),
                                   Ref<Collider>(touch.b->owner), touch.a->isTrigger || touch.b->isTrigger});
        }
        else
        {
            m_events.push_back({ContactKind::Stay, index, first, count});
            m_nextPairs.push_back(std::move(m_pairs[p]));
            ++p;
        }
    }
    m_pairs.swap(m_nextPairs);
}

namespace
{
const Ref<Rigidbody> NoBody; // the bodies of an event whose colliders still name theirs
} // namespace

void Simulation::DeliverEvents()
{
    if (m_world.IsTearingDown())
        return;
    m_delivering = true;
    // Indexed: callbacks may add deferred exits, never events or pairs, and pairs they drop
    // stay in place (marked) until the end.
    for (size_t e = 0; e < m_events.size(); ++e)
    {
        const ContactNote& note = m_events[e];
        const ContactPair& pair = note.kind == ContactKind::Exit ? m_exits[note.pair] : m_pairs[note.pair];
        DeliverEvent({note.kind, pair, NoBody, NoBody, note.firstPoint, note.pointCount});
        // Exits of colliders removed by those callbacks, before the next event.
        if (!m_deferredExits.empty())
            DeliverDeferredExits();
    }
    m_delivering = false;
    ForgetDroppedPairs();
}

void Simulation::DeliverDeferredExits()
{
    for (size_t x = 0; x < m_deferredExits.size(); ++x)
    {
        // A copy: the callbacks may add more.
        const ContactEvent exit = m_deferredExits[x];
        DeliverEvent({exit.kind, exit.pair, exit.bodyA, exit.bodyB, exit.firstPoint, exit.pointCount});
    }
    m_deferredExits.clear();
}

void Simulation::FlushDeferredExits()
{
    if (m_delivering)
        return;
    if (m_world.IsTearingDown())
    {
        m_deferredExits.clear();
        return;
    }
    m_delivering = true;
    DeliverDeferredExits();
    m_delivering = false;
    ForgetDroppedPairs();
}

void Simulation::DeliverEvent(const ContactView& event)
{
    if (event.kind != ContactKind::Exit)
    {
        // Enter and stay need both colliders exactly as they were found.
        if (!IsRegistered(event.pair.a.Get(), event.pair.idA) ||
            !IsRegistered(event.pair.b.Get(), event.pair.idB))
            return;
    }
    DeliverSide(event, true);
    if (event.kind != ContactKind::Exit && (!IsRegistered(event.pair.a.Get(), event.pair.idA) ||
                                            !IsRegistered(event.pair.b.Get(), event.pair.idB)))
        return;
    DeliverSide(event, false);
}

void Simulation::DeliverSide(const ContactView& event, bool sideA)
{
    Collider* self = sideA ? event.pair.a.Get() : event.pair.b.Get();
    Collider* other = sideA ? event.pair.b.Get() : event.pair.a.Get();
    if (!self)
        return;
    auto bodyOf = [&](const Collider* collider, const Ref<Rigidbody>& captured) -> Rigidbody*
    {
        if (collider && collider->State())
            return collider->State()->body ? collider->State()->body->owner : nullptr;
        return captured.Get();
    };
    Rigidbody* selfBody = bodyOf(self, sideA ? event.bodyA : event.bodyB);
    GameObject* selfObject = &self->GetGameObject();
    GameObject* bodyObject = selfBody ? &selfBody->GetGameObject() : nullptr;
    if (bodyObject == selfObject)
        bodyObject = nullptr;

    const bool stay = event.kind == ContactKind::Stay;
    if (event.pair.trigger)
    {
        if (!other)
            return; // the other collider no longer exists: nothing to name
        if (stay)
        {
            DeliverTriggerStay(selfObject, *other);
            DeliverTriggerStay(bodyObject, *other);
            return;
        }
        auto wants = [](const Component&) { return true; }; // enter and exit reach every component
        auto call = [&](Component& c)
        {
            switch (event.kind)
            {
            case ContactKind::Enter:
                CallContactHook(c, "OnTriggerEnter", [&] { c.OnTriggerEnter(*other); });
                break;
            case ContactKind::Stay:
                CallContactHook(c, "OnTriggerStay", [&] { c.OnTriggerStay(*other); });
                break;
            case ContactKind::Exit:
                CallContactHook(c, "OnTriggerExit", [&] { c.OnTriggerExit(*other); });
                break;
            }
        };
        ForEachReceiver(selfObject, wants, call);
        ForEachReceiver(bodyObject, wants, call);
        return;
    }
    if (stay && !AnyListensToCollisionStay(selfObject, bodyObject))
        return; // every step: skip the pair when nobody listens
    Rigidbody* otherBody = bodyOf(other, sideA ? event.bodyB : event.bodyA);

    Collision& collision = m_collision;
    collision.collider = other;
    collision.thisCollider = self;
    collision.rigidbody = otherBody;
    collision.gameObject = other ? &other->GetGameObject() : nullptr;
    collision.contacts.clear();
    btVector3 impulse(0, 0, 0);
    btVector3 relative(0, 0, 0);
    for (uint32_t i = 0; i < event.pointCount; ++i)
    {
        const PointRecord& record = m_points[event.firstPoint + i];
        // The point lies on the other collider's surface; the normal points from it to this one.
        const btVector3& onOther = sideA ? record.onB : record.onA;
        const btVector3 normal = sideA ? record.normalOnB : -record.normalOnB;
        collision.contacts.push_back({ToVector(onOther), ToVector(normal), record.distance, self, other});
        impulse += normal * record.impulse;
        if (i == 0)
            relative = VelocityAt(otherBody, onOther) - VelocityAt(selfBody, onOther);
    }
    collision.impulse = ToVector(impulse);
    collision.relativeVelocity = ToVector(relative);

    auto wants = [stay](const Component& c) { return !stay || c.ListensToCollisionStay(); };
    auto call = [&](Component& c)
    {
        switch (event.kind)
        {
        case ContactKind::Enter:
            CallContactHook(c, "OnCollisionEnter", [&] { c.OnCollisionEnter(collision); });
            break;
        case ContactKind::Stay:
            CallContactHook(c, "OnCollisionStay", [&] { c.OnCollisionStay(collision); });
            break;
        case ContactKind::Exit:
            CallContactHook(c, "OnCollisionExit", [&] { c.OnCollisionExit(collision); });
            break;
        }
    };
    ForEachReceiver(selfObject, wants, call);
    ForEachReceiver(bodyObject, wants, call);
}

StayListeners* Simulation::StayListenersOf(const GameObject* object)
{
    constexpr size_t Probes = 8;
    const uint64_t spread = reinterpret_cast<uintptr_t>(object) * 0x9E3779B97F4A7C15ull;
    size_t at = spread >> 55;
    StayListeners* free = nullptr;
    for (size_t probe = 0; probe < Probes; ++probe, at = (at + 1) % m_stayListeners.size())
    {
        StayListeners& slot = m_stayListeners[at];
        if (slot.key == object)
            return &slot;
        if (!slot.key)
            return free ? free : &slot; // the object would have been placed by here
        if (!free && !slot.object)
            free = &slot;
    }
    return free; // null: no room near, walk without
}

// The listeners' walk gives the calls ForEachReceiver would make: the components it skips
// never listen again, and those added by the callbacks are walked as it would walk them.
void Simulation::DeliverTriggerStay(GameObject* object, Collider& other)
{
    if (!object)
        return;
    auto wants = [](const Component& c) { return c.ListensToTriggerStay(); };
    auto call = [&](Component& c) { CallContactHook(c, "OnTriggerStay", [&] { c.OnTriggerStay(other); }); };
    const ComponentList& components = object->Components();
    if (components.empty())
        return;
    // A walk inside another's callbacks (none today) leaves the slots to the outer one.
    StayListeners* slot = m_stayListenersInUse ? nullptr : StayListenersOf(object);
    if (!slot)
    {
        ForEachReceiver(object, wants, call);
        return;
    }
    StayListeners& known = *slot;
    if (known.key != object || known.object.Get() != object || known.componentCount != components.size() ||
        known.lastComponentId != components.back()->InstanceId())
    {
        if (known.key != object || known.object.Get() != object)
        {
            known.key = object;
            known.object = Ref<GameObject>(object);
        }
        known.componentCount = components.size();
        known.lastComponentId = components.back()->InstanceId();
        known.count = 0;
        for (size_t i = 0; i < components.size() && known.count <= StayListeners::MaxListeners; ++i)
            if (wants(*components[i]))
            {
                if (known.count < StayListeners::MaxListeners)
                    known.listeners[known.count] = static_cast<uint16_t>(i);
                ++known.count;
            }
    }
    if (known.count > StayListeners::MaxListeners)
    {
        // Components that never had a stay count as listeners until their first: look again
        // next time.
        known.componentCount = 0;
        ForEachReceiver(object, wants, call);
        return;
    }
    m_stayListenersInUse = true;
    const size_t walked = known.componentCount;
    for (uint8_t k = 0; k < known.count; ++k)
    {
        Component& component = *components[known.listeners[k]];
        if (!wants(component) || !component.IsActiveAndEnabled())
            continue;
        call(component);
        if (!known.object)
        {
            m_stayListenersInUse = false;
            return;
        }
    }
    for (size_t i = walked; i < components.size(); ++i)
    {
        Component& component = *components[i];
        if (!wants(component) || !component.IsActiveAndEnabled())
            continue;
        call(component);
        if (!known.object)
            break;
    }
    m_stayListenersInUse = false;
}

void Simulation::DropPairsOf(const ShapeState& shape)
{
    auto bodyRef = [](const Collider* collider) -> Ref<Rigidbody>
    {
        if (!collider || !collider->State() || !collider->State()->body)
            return {};
        return Ref<Rigidbody>(collider->State()->body->owner);
    };
    for (size_t i = 0; i < m_pairs.size();)
    {
        const ContactPair& pair = m_pairs[i];
        if (pair.key == DroppedKey || (pair.idA != shape.id && pair.idB != shape.id))
        {
            ++i;
            continue;
        }
        // Bodies are captured now: the removed collider forgets its body.
        m_deferredExits.push_back(
            {ContactKind::Exit, pair, bodyRef(pair.a.Get()), bodyRef(pair.b.Get()), 0, 0});
        if (m_delivering)
        {
            // The step's events index the list: the pair goes when delivery ends.
            m_pairs[i].key = DroppedKey;
            ++m_droppedPairs;
            ++i;
        }
        else
            m_pairs.erase(m_pairs.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void Simulation::ForgetDroppedPairs()
{
    if (m_droppedPairs == 0)
        return;
    std::erase_if(m_pairs, [](const ContactPair& pair) { return pair.key == DroppedKey; });
    m_droppedPairs = 0;
}

} // namespace Engine::PhysicsDetail
