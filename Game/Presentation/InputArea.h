#pragma once
// A touch area that turns the interface's pointer callbacks into per-frame input state that
// other components poll during their updates: whether it is pressed, the drag movement of
// this frame and of the whole drag (canvas units), and a tap or four-way swipe recognised in
// this frame. It acts on nothing by itself.

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/PointerEvents.h"

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace Engine
{
class Canvas;
}

namespace Game
{

enum class InputAreaGesture : int32_t
{
    None = 0,
    SwipeUp = 1,
    SwipeDown = 2,
    SwipeLeft = 3,
    SwipeRight = 4,
    Tap = 5,
};

class InputArea final : public Engine::Component,
                        public Engine::IPointerDownHandler,
                        public Engine::IPointerUpHandler,
                        public Engine::IBeginDragHandler,
                        public Engine::IDragHandler,
                        public Engine::IEndDragHandler,
                        public Engine::IPointerCancelHandler
{
public:
    // Per frame: set by this frame's callbacks, back to idle after all updates.
    [[nodiscard]] Engine::Vector2 lastFrameDelta() const noexcept { return m_lastFrameDelta; }
    [[nodiscard]] bool lastFrameIsPressed() const noexcept { return m_lastFrameIsPressed; }
    [[nodiscard]] InputAreaGesture lastFrameGesture() const noexcept { return m_lastFrameGesture; }
    // Across frames.
    [[nodiscard]] Engine::Vector2 fullJoystickDistance() const noexcept { return m_fullJoystickDistance; }
    [[nodiscard]] bool isPressed() const noexcept { return m_isPressed; }
    [[nodiscard]] const std::optional<Engine::PointerEventData>& lastEventData() const noexcept
    {
        return m_lastEventData;
    }

    // Travel in canvas units separating a tap from a swipe.
    [[nodiscard]] float SwipeDistance() const noexcept { return m_swipeDistance; }
    void SetSwipeDistance(float distance) noexcept { m_swipeDistance = distance; }

    // The gesture of this frame, as if recognised; cleared after all updates.
    void ForceSetGesture(InputAreaGesture gesture) noexcept { m_lastFrameGesture = gesture; }

    // One of the four swipes from the direction start -> end; an exact diagonal is vertical.
    [[nodiscard]] static InputAreaGesture RecogniseSwipe(Engine::Vector2 startPosition,
                                                         Engine::Vector2 endPosition) noexcept;

    void Start() override;
    void LateUpdate() override;

    void OnPointerDown(const Engine::PointerEventData& eventData) override;
    void OnPointerUp(const Engine::PointerEventData& eventData) override;
    void OnBeginDrag(const Engine::PointerEventData& eventData) override;
    void OnDrag(const Engine::PointerEventData& eventData) override;
    void OnEndDrag(const Engine::PointerEventData& eventData) override;
    void OnPointerCancel(const Engine::PointerEventData& eventData) override;

private:
    // Callbacks can arrive before Start in the frame the area appears: look up on first need.
    void LookUpCanvas();
    // Screen pixels to canvas units; null without a canvas.
    [[nodiscard]] std::optional<float> ToCanvasUnits(float pixels) const;
    void DetectSwipe(int pointerId, Engine::Vector2 endPosition);
    void DetectTap(int pointerId, Engine::Vector2 endPosition);

    float m_swipeDistance = 50.0f;
    Engine::Ref<Engine::Canvas> m_canvas;
    Engine::Vector2 m_lastFrameDelta{0.0f};
    Engine::Vector2 m_fullJoystickDistance{0.0f};
    bool m_lastFrameIsPressed = false;
    InputAreaGesture m_lastFrameGesture = InputAreaGesture::None;
    bool m_isPressed = false;
    std::optional<Engine::PointerEventData> m_lastEventData;
    std::unordered_map<int, Engine::Vector2> m_lastTouchDownPosition; // screen pixels, by pointer id
    bool m_canvasLookedUp = false;
};

} // namespace Game
