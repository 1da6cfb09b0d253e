#pragma once
// Pointer and key input of one frame, as the platform delivered it. The interface event
// system turns pointer events into presses, clicks and drags.

#include "Engine/Core/Math.h"
#include "Engine/Core/World.h"

#include <string>
#include <vector>

namespace Engine
{

enum class PointerPhase
{
    Down,
    Move,
    Up,
    Cancel,
};

// Positions are in screen pixels with the origin at the bottom left.
struct PointerEvent
{
    int pointerId = 0; // -1 the mouse, 0 and up touches
    PointerPhase phase = PointerPhase::Down;
    Vector2 position{0.0f};
};

struct KeyEvent
{
    int key = 0; // SDL key code
    bool down = true;
};

// Characters typed (UTF-8), already composed by the platform's keyboard and input method.
struct TextInputEvent
{
    std::string text;
};

class Input final : public ISystem
{
public:
    explicit Input(World& world)
    {
        // Room for a busy frame's events: the first touches of a match grow no list.
        m_pointerEvents.reserve(32);
        m_keyEvents.reserve(16);
    }

    [[nodiscard]] static Input& Instance() { return World::Current().GetSystem<Input>(); }

    void PushPointer(const PointerEvent& event) { m_pointerEvents.push_back(event); }
    void PushKey(const KeyEvent& event) { m_keyEvents.push_back(event); }
    void PushText(TextInputEvent event) { m_textEvents.push_back(std::move(event)); }
    [[nodiscard]] const std::vector<PointerEvent>& PointerEvents() const noexcept { return m_pointerEvents; }
    [[nodiscard]] const std::vector<KeyEvent>& KeyEvents() const noexcept { return m_keyEvents; }
    [[nodiscard]] const std::vector<TextInputEvent>& TextEvents() const noexcept { return m_textEvents; }

    // The frame's events are gone once its work is done.
    void AfterLateUpdate() override
    {
        m_pointerEvents.clear();
        m_keyEvents.clear();
        m_textEvents.clear();
    }

private:
    std::vector<PointerEvent> m_pointerEvents;
    std::vector<KeyEvent> m_keyEvents;
    std::vector<TextInputEvent> m_textEvents;
};

} // namespace Engine
