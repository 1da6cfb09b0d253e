/*
 * Keeps one graphic's colour in step with two pieces of state: the interactable flag and the set
 * of pointer ids held down. The handlers that change either one finish in ApplyTint, which works
 * the colour out afresh, so no order of events can leave a stale tint.
 */
#include "Engine/UI/Button.h"

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Graphic.h"

namespace Engine
{

void Button::SetInteractable(bool interactable)
{
    m_interactable = interactable;
    ApplyTint();
}

Graphic* Button::TargetGraphic() const
{
    // Once a target was set, even to null, the graphic on this object is no longer looked up.
    if (m_hasExplicitTarget)
        return m_targetGraphic.Get();
    return GetComponent<Graphic>();
}

void Button::SetTargetGraphic(Graphic* graphic)
{
    m_targetGraphic = graphic;
    m_hasExplicitTarget = true;
    ApplyTint();
}

void Button::OnEnable()
{
    ApplyTint();
}

void Button::OnDisable()
{
    m_pressingPointers.clear();
    ApplyTint();
}

void Button::OnPointerDown(const PointerEventData& eventData)
{
    if (!m_interactable)
        return;
    // Kept by id, so lifting one of two fingers leaves the button pressed.
    m_pressingPointers.insert(eventData.pointerId);
    ApplyTint();
}

void Button::OnPointerUp(const PointerEventData& eventData)
{
    m_pressingPointers.erase(eventData.pointerId);
    ApplyTint();
}

void Button::OnPointerClick(const PointerEventData&)
{
    if (m_interactable && IsActiveAndEnabled())
        onClick.Invoke();
}

void Button::OnPointerCancel(const PointerEventData& eventData)
{
    m_pressingPointers.erase(eventData.pointerId);
    ApplyTint();
}

void Button::ApplyTint()
{
    Graphic* graphic = TargetGraphic();
    if (!graphic)
        return;
    if (!m_interactable)
        graphic->SetTint(disabledColor);
    else if (IsPressed())
        graphic->SetTint(pressedColor);
    else
        graphic->SetTint(normalColor);
}

} // namespace Engine
