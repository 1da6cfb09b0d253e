#pragma once
// A headless world with a screen size of the test's choosing (restored afterwards) and
// shorthands to build canvases and elements and to press, move and release pointers.

#include "Engine/Core/GameObject.h"
#include "Engine/Platform/Screen.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/RectTransform.h"
#include "tests/Support/TestWorld.h"

#include <string>

namespace Testing
{

class UiTest : public WorldTest
{
protected:
    UiTest() : m_savedWidth(Engine::Screen::Width()), m_savedHeight(Engine::Screen::Height())
    {
        Engine::Screen::SetSize(800, 600);
    }
    ~UiTest() override { Engine::Screen::SetSize(m_savedWidth, m_savedHeight); }

    Engine::Canvas& MakeCanvas(int sortOrder = 0, std::string name = "Canvas")
    {
        Engine::GameObject& object = Engine::GameObject::Create(std::move(name));
        object.AddComponent<Engine::RectTransform>();
        auto& canvas = object.AddComponent<Engine::Canvas>();
        canvas.SetSortOrder(sortOrder);
        return canvas;
    }

    // An element anchored at the parent's lower left, in canvas units.
    // `parent` is a component or a game object.
    template <class Parent>
    Engine::GameObject& MakeElement(Parent& parent, Engine::Rect rect, std::string name = "Element")
    {
        Engine::GameObject& object = Engine::GameObject::Create(std::move(name), &parent.GetTransform());
        object.AddComponent<Engine::RectTransform>().SetFixed({0.0f, 0.0f}, {0.0f, 0.0f}, {rect.x, rect.y},
                                                              {rect.width, rect.height});
        return object;
    }

    // An element with a plain graphic, so that the pointer can hit it.
    template <class Parent>
    Engine::GameObject& MakeTarget(Parent& parent, Engine::Rect rect, std::string name = "Target")
    {
        Engine::GameObject& object = MakeElement(parent, rect, std::move(name));
        object.AddComponent<Engine::Graphic>();
        return object;
    }

    void Pointer(Engine::PointerPhase phase, Engine::Vector2 position, int id = -1)
    {
        Backend().QueuePointer({id, phase, position});
    }
    void Press(Engine::Vector2 p, int id = -1) { Pointer(Engine::PointerPhase::Down, p, id); }
    void MoveTo(Engine::Vector2 p, int id = -1) { Pointer(Engine::PointerPhase::Move, p, id); }
    void Release(Engine::Vector2 p, int id = -1) { Pointer(Engine::PointerPhase::Up, p, id); }
    void CancelPointer(Engine::Vector2 p, int id = -1) { Pointer(Engine::PointerPhase::Cancel, p, id); }

private:
    int m_savedWidth;
    int m_savedHeight;
};

} // namespace Testing
