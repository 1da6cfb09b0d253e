/*
 * Late in each frame projects a world point through a camera and places an interface element there
 * in canvas units.
 */
#include "Game/Presentation/ScreenAnchor.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Render/Camera.h"
#include "Engine/UI/RectTransform.h"
#include "Game/Presentation/GlobalCamera.h"

namespace Game
{

void ScreenAnchor::Awake()
{
    // A target set beforehand wins. Otherwise the climb skips interface ancestors; if all have
    // rectangles, the target stays empty and LateUpdate does nothing.
    if (target)
        return;
    for (Engine::Transform* t = GetTransform().Parent(); t; t = t->Parent())
        if (!t->GetGameObject().GetComponent<Engine::RectTransform>())
        {
            target = t;
            return;
        }
}

void ScreenAnchor::LateUpdate()
{
    auto* rect = GetComponent<Engine::RectTransform>();
    const Engine::Camera* camera = ResolveCamera(customCamera.Get());
    if (!rect || !camera || !target)
        return;
    const Engine::Vector3 screen = camera->WorldToScreenPoint(target->Position() + worldOffset);
    m_onScreen = screen.z > 0.0f;
    const float scale = rect->ScaleFactor();
    // Both anchors sit at the lower left corner, so the position below counts from there.
    rect->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    // Behind the camera the projection folds over: park the element off the screen instead.
    const Engine::Vector2 at = m_onScreen ? Engine::Vector2{screen.x / scale, screen.y / scale} : OFF_SCREEN;
    rect->SetAnchoredPosition(at);
}

} // namespace Game
