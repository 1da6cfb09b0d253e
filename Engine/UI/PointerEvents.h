#pragma once
// What the interface event system tells an element about a pointer, and the handler
// interfaces an element's components implement to hear it. A component may implement any
// subset; the event system looks for them from the element hit up through its parents.

#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"

namespace Engine
{

class GameObject;

// One pointer's state at the moment of a callback. Positions are screen pixels, origin at
// the bottom left, y up.
struct PointerEventData
{
    int pointerId = 0;             // -1 the mouse, 0 and up touches (as Input delivers them)
    Vector2 position{0.0f};        // where the pointer is now
    Vector2 delta{0.0f};           // movement since the previous callback to this pointer's targets
    Vector2 pressPosition{0.0f};   // where the pointer went down
    bool dragging = false;         // a drag began (travel past the threshold) and has not ended
    bool eligibleForClick = false; // released now, it would be a click
    Ref<GameObject> pointerPress;  // the element that took the pointer down, if any
    Ref<GameObject> pointerDrag;   // the element that receives the drag, if any
};

class IPointerDownHandler
{
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};

// Sent to the element that took the pointer down, wherever the pointer is released.
class IPointerUpHandler
{
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};

// Down and up on the same element without a drag in between.
class IPointerClickHandler
{
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

class IBeginDragHandler
{
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& eventData) = 0;
};

// Also what makes an element a drag target: only elements with a drag handler start drags.
class IDragHandler
{
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& eventData) = 0;
};

// Every begin drag is matched by one end drag, also when the pointer is cancelled.
class IEndDragHandler
{
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& eventData) = 0;
};

// The platform took the pointer away (a touch cancelled by the system): no up, no click.
class IPointerCancelHandler
{
public:
    virtual ~IPointerCancelHandler() = default;
    virtual void OnPointerCancel(const PointerEventData& eventData) = 0;
};

} // namespace Engine
