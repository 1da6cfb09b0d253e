/*
 * Late in each frame a finger graphic is switched on or off and, while it shows, moved to where
 * the mouse pointer is.
 */
#include "Game/Presentation/MouseFinger.h"

#include "Engine/Core/GameObject.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/RectTransform.h"

namespace Game
{

namespace
{
constexpr int MOUSE_POINTER_ID = -1;
}

void MouseFinger::LateUpdate()
{
    Engine::RectTransform* finger = m_finger.Get();
    if (!finger)
        return;
    const auto* events = GetGameObject().GetWorld().FindSystem<Engine::EventSystem>();
    const Engine::PointerEventData* mouse = events ? events->PointerData(MOUSE_POINTER_ID) : nullptr;
    const bool visible = m_showFinger && mouse && ShouldBeVisible();
    if (finger->GetGameObject().IsActiveSelf() != visible)
        finger->GetGameObject().SetActive(visible);
    if (!visible)
        return;
    // Screen pixels to canvas units, from the canvas's lower left corner.
    const float scale = finger->ScaleFactor();
    finger->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    // At a scale factor of 2, a mouse at pixel 300 lands at 150 canvas units; a factor of zero or
    // less counts as 1, so nothing divides by zero.
    finger->SetAnchoredPosition(mouse->position / (scale > 0.0f ? scale : 1.0f));
}

} // namespace Game
