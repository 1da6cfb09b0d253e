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
    const bool mouseHeld = events && events->IsPointerPressed(MOUSE_POINTER_ID);
    const bool visible = m_showFinger && mouseHeld && ShouldBeVisible();
    if (finger->GetGameObject().IsActiveSelf() != visible)
        finger->GetGameObject().SetActive(visible);
}

} // namespace Game
