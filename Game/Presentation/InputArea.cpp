/*
 * Pointer callbacks write the input state, other components read it during their updates, and
 * LateUpdate clears the per-frame part. A press stores its start position under the pointer's id,
 * and the first gesture recognised from it, a swipe while dragging or a tap on release, removes
 * that entry. One press therefore yields at most one recognised gesture.
 */
#include "Game/Presentation/InputArea.h"

#include "Engine/Core/Log.h"
#include "Engine/UI/Canvas.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace Game
{

InputAreaGesture InputArea::RecogniseSwipe(Engine::Vector2 startPosition,
                                           Engine::Vector2 endPosition) noexcept
{
    const Engine::Vector2 v = endPosition - startPosition;
    // The longer axis decides: from (100, 100) to (160, 130) the travel is (60, 30), a swipe to
    // the right. Larger y means up.
    if (std::abs(v.x) > std::abs(v.y))
        return v.x > 0.0f ? InputAreaGesture::SwipeRight : InputAreaGesture::SwipeLeft;
    return v.y > 0.0f ? InputAreaGesture::SwipeUp : InputAreaGesture::SwipeDown;
}

void InputArea::Start()
{
    LookUpCanvas();
}

void InputArea::LookUpCanvas()
{
    if (m_canvasLookedUp)
        return;
    // Set before the search, so a failed look-up is logged once and not repeated. A canvas that
    // appears above the area later is not picked up.
    m_canvasLookedUp = true;
    m_canvas = GetComponentInParent<Engine::Canvas>();
    if (!m_canvas)
        Engine::Log::Error("The Joystick is not placed inside a canvas");
}

std::optional<float> InputArea::ToCanvasUnits(float pixels) const
{
    const Engine::Canvas* canvas = m_canvas.Get();
    if (!canvas)
        return std::nullopt;
    // At a root scale of 2, a travel of 120 pixels is 60 canvas units, past the default swipe
    // distance of 50.
    return pixels / canvas->RootCanvas().ScaleFactor();
}

void InputArea::LateUpdate()
{
    // The pressed state and the drag total span frames, so they are left alone here.
    m_lastFrameIsPressed = false;
    m_lastFrameDelta = Engine::Vector2{0.0f};
    m_lastFrameGesture = InputAreaGesture::None;
}

void InputArea::OnPointerDown(const Engine::PointerEventData& eventData)
{
    LookUpCanvas();
    m_isPressed = true;
    m_lastFrameIsPressed = true;
    m_lastTouchDownPosition[eventData.pointerId] = eventData.position;
    m_lastEventData = eventData;
}

void InputArea::OnPointerUp(const Engine::PointerEventData& eventData)
{
    LookUpCanvas();
    m_isPressed = false;
    // After a press and release within one frame, readers see no press at all; the tap gesture is
    // what tells them of it.
    m_lastFrameIsPressed = false;
    m_lastEventData = eventData;
    DetectTap(eventData.pointerId, eventData.position);
}

void InputArea::OnBeginDrag(const Engine::PointerEventData& eventData)
{
    m_lastFrameDelta = Engine::Vector2{0.0f};
    m_fullJoystickDistance = Engine::Vector2{0.0f};
    m_lastEventData = eventData;
}

void InputArea::OnEndDrag(const Engine::PointerEventData& eventData)
{
    m_lastFrameDelta = Engine::Vector2{0.0f};
    m_fullJoystickDistance = Engine::Vector2{0.0f};
    m_lastEventData = eventData;
}

void InputArea::OnDrag(const Engine::PointerEventData& eventData)
{
    LookUpCanvas();
    m_lastEventData = eventData;
    if (!m_canvas)
        return; // no scale to measure with: no movement, no gesture
    const float scale = m_canvas->RootCanvas().ScaleFactor();
    // Dividing by the scale makes the same layout distance count equally on every screen size.
    const Engine::Vector2 d = eventData.delta / scale;
    m_lastFrameDelta = d;
    m_fullJoystickDistance += d;
    DetectSwipe(eventData.pointerId, eventData.position);
}

void InputArea::OnPointerCancel(const Engine::PointerEventData&)
{
    m_lastFrameIsPressed = false;
    m_isPressed = false;
}

void InputArea::DetectSwipe(int pointerId, Engine::Vector2 endPosition)
{
    auto it = m_lastTouchDownPosition.find(pointerId);
    if (it == m_lastTouchDownPosition.end())
        return;
    const std::optional<float> distance = ToCanvasUnits(glm::distance(it->second, endPosition));
    // The limit itself is not yet a swipe: exactly 50 units still counts as a tap in DetectTap.
    if (!distance || *distance <= m_swipeDistance)
        return;
    const Engine::Vector2 start = it->second;
    // Without its start position, the rest of the drag cannot fire a second swipe and the release
    // cannot add a tap. The start is copied first because erasing invalidates the iterator.
    m_lastTouchDownPosition.erase(it);
    m_lastFrameGesture = RecogniseSwipe(start, endPosition);
}

void InputArea::DetectTap(int pointerId, Engine::Vector2 endPosition)
{
    auto it = m_lastTouchDownPosition.find(pointerId);
    if (it == m_lastTouchDownPosition.end())
        return;
    const std::optional<float> distance = ToCanvasUnits(glm::distance(it->second, endPosition));
    if (!distance || *distance > m_swipeDistance)
        return;
    m_lastTouchDownPosition.erase(it);
    m_lastFrameGesture = InputAreaGesture::Tap;
}

} // namespace Game
