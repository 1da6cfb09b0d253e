#pragma once
// The interface event system (step 2 of the frame): turns the frame's pointer events from
// Input into presses, clicks and drags of the topmost interface element under each pointer.
//
// Hit testing: root canvases from the highest sort order down (the later enabled first on a
// tie), within a canvas the last drawn graphic first; only enabled raycast-target graphics.
// From the graphic hit, each kind of handler is looked for on its object, then its parents.
// A press remembers its targets: up goes to the element pressed wherever the pointer is
// released; a click needs the release over the same click handler and no drag; a drag starts
// only on an element with a drag handler, once the pointer travelled past the threshold.
// Each pointer id is tracked on its own.

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/Input.h"
#include "Engine/UI/PointerEvents.h"

#include <unordered_map>
#include <vector>

namespace Engine
{

class Canvas;
class Graphic;

class EventSystem final : public ISystem
{
public:
    // Travel in pixels past which a press becomes a drag.
    static constexpr float DRAG_THRESHOLD = 10.0f;

    explicit EventSystem(World& world);

    [[nodiscard]] static EventSystem& Instance() { return World::Current().GetSystem<EventSystem>(); }

    void EarlyUpdate() override;
    // Runs before other systems' early step (it reads the frame's input first).
    [[nodiscard]] int Order() const override { return -100; }

    // Delivers one pointer event now (EarlyUpdate does this for the frame's events).
    void Process(const PointerEvent& event);

    // The topmost raycast-target graphic at a screen point, or null.
    [[nodiscard]] Graphic* RaycastTop(Vector2 screenPoint) const;
    // Every raycast-target graphic at the point, topmost first.
    void RaycastAll(Vector2 screenPoint, std::vector<Graphic*>& out) const;

    [[nodiscard]] bool IsPointerPressed(int pointerId) const { return m_pointers.contains(pointerId); }
    // The state of a pressed pointer, or null.
    [[nodiscard]] const PointerEventData* PointerData(int pointerId) const;

    [[nodiscard]] float DragThreshold() const noexcept { return m_dragThreshold; }
    void SetDragThreshold(float pixels) noexcept { m_dragThreshold = pixels; }

private:
    struct PointerState
    {
        PointerEventData data;
        Vector2 lastDelivered{0.0f}; // position at the last callback, for deltas
        Ref<GameObject> downTarget;
        Ref<GameObject> upTarget;
        Ref<GameObject> clickTarget;
        Ref<GameObject> cancelTarget;
    };

    void Down(const PointerEvent& event);
    void Move(const PointerEvent& event);
    void Up(const PointerEvent& event);
    void Cancel(const PointerEvent& event);
    void EndDrag(PointerState& state);

    World* m_world;
    // Pooled nodes: a press and release of a new pointer allocates nothing.
    std::unordered_map<int, PointerState, std::hash<int>, std::equal_to<int>,
                       PoolAllocator<std::pair<const int, PointerState>>>
        m_pointers;
    // RaycastAll's lists, kept for their room (it is not re-entered: handlers run after it).
    mutable std::vector<Canvas*> m_raycastCanvases;
    mutable std::vector<Graphic*> m_raycastGraphics;
    mutable std::vector<Graphic*> m_topHits; // RaycastTop's
    float m_dragThreshold = DRAG_THRESHOLD;
};

} // namespace Engine
