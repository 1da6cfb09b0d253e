/*
 * Turns the frame's raw pointer events into handler calls on interface objects. Down finds the
 * topmost graphic under the pointer, looks up through its parents for a handler of each kind, and
 * stores those targets per pointer id. Move, Up and Cancel then work from the stored targets, so a
 * drag keeps going to the object it began on wherever the pointer travels. Up casts another ray
 * only to decide whether the release counts as a click. Handlers may change the pointer map or the
 * scene, so the data sent is always a copy.
 */
#include "Engine/UI/EventSystem.h"

#include "Engine/Core/Log.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"

#include <glm/geometric.hpp>

#include <exception>

namespace Engine
{
namespace
{

// Disabled components do not count, so the search for a handler passes over them to a parent.
template <class Handler> bool HasHandler(const GameObject& object)
{
    for (const auto& c : object.Components())
        if (c->IsActiveAndEnabled() && dynamic_cast<Handler*>(c.get()))
            return true;
    return false;
}

// The first object from `start` up through its parents with an enabled handler of that kind.
template <class Handler> GameObject* FindHandler(GameObject* start)
{
    for (Transform* t = start ? &start->GetTransform() : nullptr; t; t = t->Parent())
        if (HasHandler<Handler>(t->GetGameObject()))
            return &t->GetGameObject();
    return nullptr;
}

// Calls every enabled handler of that kind on the object. A handler may destroy or disable
// things; components are held by Ref and checked before each call. A throwing handler is
// logged and the pointer's bookkeeping goes on.
template <class Handler, class Call> void Send(const Ref<GameObject>& target, Call call)
{
    GameObject* object = target.Get();
    if (!object || !object->IsActiveInHierarchy())
        return;
    std::vector<Ref<Component>, PoolAllocator<Ref<Component>>> components; // pooled: sent on every move
    components.reserve(object->Components().size());
    // Copied because a handler may add or remove components, which would upset a loop over the
    // object's own list. Components added meanwhile miss this event.
    for (const auto& c : object->Components())
        components.emplace_back(c.get());
    for (const Ref<Component>& ref : components)
    {
        Component* c = ref.Get();
        if (!c || !c->IsActiveAndEnabled())
            continue;
        if (auto* handler = dynamic_cast<Handler*>(c))
        {
            try
            {
                call(*handler);
            }
            catch (...)
            {
                Log::Exception(std::current_exception(), "interface event handler");
            }
        }
    }
}

} // namespace

EventSystem::EventSystem(World& world) : m_world(&world)
{
    // Room for a match's interface from the start, so the first press of a match grows nothing.
    m_raycastCanvases.reserve(256); // every ship's label is a canvas of its own
    m_raycastGraphics.reserve(512);
    m_topHits.reserve(64);
}

void EventSystem::EarlyUpdate()
{
    const Input* input = m_world->FindSystem<Input>();
    if (!input)
        return;
    // Handlers may push more input; deliver what this frame brought.
    const std::vector<PointerEvent, PoolAllocator<PointerEvent>> events(input->PointerEvents().begin(),
                                                                        input->PointerEvents().end());
    for (const PointerEvent& e : events)
        Process(e);
}

void EventSystem::Process(const PointerEvent& event)
{
    switch (event.phase)
    {
    case PointerPhase::Down:
        Down(event);
        break;
    case PointerPhase::Move:
        Move(event);
        break;
    case PointerPhase::Up:
        Up(event);
        break;
    case PointerPhase::Cancel:
        Cancel(event);
        break;
    }
}

void EventSystem::RaycastAll(Vector2 screenPoint, std::vector<Graphic*>& out) const
{
    out.clear();
    const auto* registry = m_world->FindSystem<CanvasRegistry>();
    if (!registry)
        return;
    std::vector<Canvas*>& canvases = m_raycastCanvases;
    registry->SortedRootCanvases(canvases);
    std::vector<Graphic*>& graphics = m_raycastGraphics;
    // Both walks run backwards through the drawing order, so what is drawn last comes first in
    // `out`. RaycastTop relies on this when it takes the front element.
    for (auto c = canvases.rbegin(); c != canvases.rend(); ++c)
    {
        graphics.clear();
        (*c)->CollectGraphics(graphics);
        for (auto g = graphics.rbegin(); g != graphics.rend(); ++g)
            if ((*g)->RaycastTarget() && (*g)->Raycast(screenPoint))
                out.push_back(*g);
    }
    canvases.clear(); // no pointer is kept past the call
    graphics.clear();
}

Graphic* EventSystem::RaycastTop(Vector2 screenPoint) const
{
    // Needs a list of its own: RaycastAll uses m_raycastGraphics as scratch and clears it before
    // returning.
    RaycastAll(screenPoint, m_topHits);
    Graphic* top = m_topHits.empty() ? nullptr : m_topHits.front();
    m_topHits.clear();
    return top;
}

const PointerEventData* EventSystem::PointerData(int pointerId) const
{
    auto it = m_pointers.find(pointerId);
    // Points into the map, whose entry Up and Cancel erase, so the caller must not keep it across
    // events.
    return it == m_pointers.end() ? nullptr : &it->second.data;
}

void EventSystem::Down(const PointerEvent& event)
{
    if (m_pointers.contains(event.pointerId))
    {
        // A down without the up before it (a lost platform event): release the old press first.
        PointerEvent release = event;
        release.phase = PointerPhase::Up;
        // The old press ends where it was last seen, not at the new point, so its click is judged
        // against what lies there. The position is read before Up erases the entry.
        release.position = m_pointers[event.pointerId].data.position;
        Up(release);
    }
    Graphic* hit = RaycastTop(event.position);
    GameObject* target = hit ? &hit->GetGameObject() : nullptr;

    PointerState& state = m_pointers[event.pointerId];
    state.data.pointerId = event.pointerId;
    state.data.position = event.position;
    state.data.pressPosition = event.position;
    state.data.delta = Vector2{0.0f};
    state.data.dragging = false;
    state.data.eligibleForClick = true;
    state.lastDelivered = event.position;
    // Each kind is looked up separately and may land on different objects: a press on a button
    // inside a draggable panel can click the button yet drag the panel.
    state.downTarget = FindHandler<IPointerDownHandler>(target);
    state.upTarget = FindHandler<IPointerUpHandler>(target);
    state.clickTarget = FindHandler<IPointerClickHandler>(target);
    state.cancelTarget = FindHandler<IPointerCancelHandler>(target);
    // An object that handles clicks but not presses still shows as the pressed one.
    state.data.pointerPress = state.downTarget ? state.downTarget : state.clickTarget;
    state.data.pointerDrag = FindHandler<IDragHandler>(target);

    // `state` refers into the map, which a handler may change by pressing or releasing pointers,
    // so only this copy is used from here on.
    const PointerEventData data = state.data;
    Send<IPointerDownHandler>(state.downTarget, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void EventSystem::Move(const PointerEvent& event)
{
    auto it = m_pointers.find(event.pointerId);
    if (it == m_pointers.end())
        return; // hovering is not tracked
    PointerState& state = it->second;
    state.data.position = event.position;
    if (!state.data.dragging)
    {
        // Without a drag handler the press stays eligible for a click however far it moves; Up
        // still requires the release to be over the same click target.
        if (!state.data.pointerDrag ||
            glm::distance(event.position, state.data.pressPosition) <= m_dragThreshold)
            return;
        state.data.dragging = true;
        state.data.eligibleForClick = false;
        // The first delta covers the whole way from the press. With a threshold of 10, a press at
        // x = 100 moved to 106 sends nothing; a move on to 112 sends 12, not 6, because
        // lastDelivered is still 100.
        state.data.delta = event.position - state.lastDelivered;
        state.lastDelivered = event.position;
        const PointerEventData data = state.data;
        Send<IBeginDragHandler>(data.pointerDrag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        // Begin and first drag carry the same data, so a handler that adds up the deltas in OnDrag
        // alone loses no distance.
        Send<IDragHandler>(data.pointerDrag, [&](IDragHandler& h) { h.OnDrag(data); });
        return;
    }
    state.data.delta = event.position - state.lastDelivered;
    state.lastDelivered = event.position;
    const PointerEventData data = state.data;
    Send<IDragHandler>(data.pointerDrag, [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::EndDrag(PointerState& state)
{
    if (!state.data.dragging)
        return;
    // Copied before the flag is cleared, so OnEndDrag still sees `dragging` set.
    const PointerEventData data = state.data;
    Send<IEndDragHandler>(data.pointerDrag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    state.data.dragging = false;
}

void EventSystem::Up(const PointerEvent& event)
{
    auto it = m_pointers.find(event.pointerId);
    if (it == m_pointers.end())
        return;
    // Handlers may press other pointers (and so rehash the map): work on a copy.
    PointerState state = it->second;
    // Erased before any handler runs: PointerData already returns null for this pointer, and a
    // handler that presses the same id again starts a fresh entry.
    m_pointers.erase(it);
    state.data.position = event.position;
    state.data.delta = event.position - state.lastDelivered;

    Graphic* hit = RaycastTop(event.position);
    GameObject* over = FindHandler<IPointerClickHandler>(hit ? &hit->GetGameObject() : nullptr);
    // A click needs a press that never became a drag and a release that leads up to the same click
    // handler. Pressing a button's label and releasing on its background therefore still counts.
    const bool click = state.data.eligibleForClick && state.clickTarget && state.clickTarget.Is(over);
    // Stored before the copy, so OnPointerUp can tell whether a click follows.
    state.data.eligibleForClick = click;

    const PointerEventData data = state.data;
    Send<IPointerUpHandler>(state.upTarget, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    if (click)
        Send<IPointerClickHandler>(state.clickTarget,
                                   [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    // Does nothing after a click, since starting a drag clears the eligibility.
    EndDrag(state);
}

void EventSystem::Cancel(const PointerEvent& event)
{
    auto it = m_pointers.find(event.pointerId);
    if (it == m_pointers.end())
        return;
    PointerState state = it->second;
    m_pointers.erase(it);
    state.data.position = event.position;
    state.data.delta = event.position - state.lastDelivered;
    // A cancelled press sends neither up nor click; a drag in progress still gets its end, so its
    // handler can finish.
    state.data.eligibleForClick = false;
    const PointerEventData data = state.data;
    Send<IPointerCancelHandler>(state.cancelTarget,
                                [&](IPointerCancelHandler& h) { h.OnPointerCancel(data); });
    EndDrag(state);
}

} // namespace Engine
