#pragma once
// A push button: raises onClick when clicked while interactable, and tints its target graphic
// (the graphic on its own object unless one is set) by state: normal, pressed, disabled.

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/PointerEvents.h"
#include "Engine/UI/UIEvent.h"

#include <set>

namespace Engine
{

class Graphic;

class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerCancelHandler
{
public:
    UIEvent<> onClick;

    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    [[nodiscard]] bool Interactable() const noexcept { return m_interactable; }
    void SetInteractable(bool interactable);
    // Held by at least one pointer that went down on it, and interactable.
    [[nodiscard]] bool IsPressed() const noexcept { return m_interactable && !m_pressingPointers.empty(); }

    [[nodiscard]] Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* graphic);

    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnPointerClick(const PointerEventData& eventData) override;
    void OnPointerCancel(const PointerEventData& eventData) override;

private:
    void ApplyTint();

    Ref<Graphic> m_targetGraphic;
    bool m_hasExplicitTarget = false;
    bool m_interactable = true;
    std::set<int> m_pressingPointers;
};

} // namespace Engine
