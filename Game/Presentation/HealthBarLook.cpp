/*
 * Late in each frame colours the fill by the ship's owner and sizes the bar from the ship's
 * projected length. The two steps are independent: a missing fill does not stop the resizing, and
 * a missing bar or camera still leaves the colour applied.
 */
#include "Game/Presentation/HealthBarLook.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Render/Camera.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/Ship.h"
#include "Game/Presentation/MatchVisuals.h"

#include <algorithm>

namespace Game
{

float HealthBarLook::WidthFor(float shipPixels, float scale) const noexcept
{
    // A ship spanning 200 pixels at scale 2 gets 200 * 0.8 / 2 = 80 units, inside the default
    // limits of 28 and 170. A scale of zero or less counts as 1, which avoids dividing by zero.
    const float units = shipPixels * shareOfShip / (scale > 0.0f ? scale : 1.0f);
    return std::clamp(units, minWidth, maxWidth);
}

void HealthBarLook::LateUpdate()
{
    const Ship* owner = ship.Get();
    if (!owner)
        return;
    if (Engine::Image* image = fill.Get())
    {
        const int32_t side = owner->OwnerId();
        image->SetColor(side == PlayerId::LocalPlayer ? Visuals::Palette::Player
                        : side == PlayerId::Bot       ? Visuals::Palette::Enemy
                                                      : Visuals::Palette::Neutral);
    }
    Engine::RectTransform* rect = bar.Get();
    const Engine::Camera* camera = Engine::Camera::Main();
    if (!rect || !camera)
        return;
    const Engine::Transform& hull = owner->GetTransform();
    const Engine::Vector3 half = hull.Forward() * (0.5f * hullLength);
    const Engine::Vector3 bow = camera->WorldToScreenPoint(hull.Position() + half);
    const Engine::Vector3 stern = camera->WorldToScreenPoint(hull.Position() - half);
    // An end level with or behind the camera gives no usable screen point, so the bar keeps its
    // last width.
    if (bow.z <= 0.0f || stern.z <= 0.0f)
        return;
    const float pixels = glm::length(Engine::Vector2(bow.x - stern.x, bow.y - stern.y));
    rect->SetSizeDelta({WidthFor(pixels, rect->ScaleFactor()), height});
}

} // namespace Game
