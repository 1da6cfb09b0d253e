/*
 * Derives an element's scale signs and text alignment from whether its watched camera is flipped.
 * OnEnable records the unmirrored alignment, applies the present state, then listens for flips on
 * the event bus; OnDisable stops listening and puts the alignment back. The mirrored alignment is
 * computed from the recorded one, not the current one, so repeated updates give the same result.
 */
#include "Game/Presentation/CameraFlipperGameUi.h"

#include "Engine/Core/Transform.h"
#include "Engine/Render/Camera.h"
#include "Engine/UI/Text.h"
#include "Game/Presentation/CameraFlipper.h"
#include "Game/Presentation/GlobalCamera.h"
#include "GameModules/Frame/Services.h"

#include <cmath>
#include <stdexcept>

namespace Game
{

HorizontalAlignment HorizontalOf(int textAnchor) noexcept
{
    // TextAnchor runs upper, middle, lower rows of left, centre, right.
    return static_cast<HorizontalAlignment>(textAnchor % 3);
}

int WithHorizontal(int textAnchor, HorizontalAlignment alignment) noexcept
{
    const int column = static_cast<int>(alignment);
    if (column > 2)
        return textAnchor;
    // Integer division keeps the row: middle right is 5, so Left gives 5 / 3 * 3 + 0 = 3, middle
    // left.
    return textAnchor / 3 * 3 + column;
}

Engine::Camera* CameraFlipperGameUi::globalCamera() const noexcept
{
    return ResolveCamera(customCamera.Get());
}

HorizontalAlignment CameraFlipperGameUi::MirroredAlignment(HorizontalAlignment original, bool flipped)
{
    switch (original)
    {
    case HorizontalAlignment::Left:
        return flipped ? HorizontalAlignment::Right : HorizontalAlignment::Left;
    case HorizontalAlignment::Right:
        return flipped ? HorizontalAlignment::Left : HorizontalAlignment::Right;
    case HorizontalAlignment::Center:
    case HorizontalAlignment::Justified:
    case HorizontalAlignment::Flush:
    case HorizontalAlignment::Geometry:
        return original;
    }
    throw std::out_of_range("original");
}

float CameraFlipperGameUi::AxisSign(bool flipAxis, bool invert, bool flipped) noexcept
{
    // With flipAxis and invert both set, a flipped camera gives +1 and an unflipped one -1.
    float sign = flipAxis && flipped ? -1.0f : 1.0f;
    return invert ? -sign : sign;
}

void CameraFlipperGameUi::OnEnable()
{
    SetUp();
    if (IEventBus* bus = Services::Get<IEventBus>())
        m_onFlipped = bus->Subscribe<CameraFlipper::OnFlipped>(
            [this](const CameraFlipper::OnFlipped& record)
            {
                // The first test keeps an empty camera reference from matching when globalCamera()
                // is null too.
                if (record.camera.Get() && record.camera.Get() == globalCamera())
                    ApplyFlipStatus();
            });
}

void CameraFlipperGameUi::OnDisable()
{
    if (m_onFlipped)
        m_onFlipped->Unsubscribe();
    m_onFlipped.reset();
    // SetUp reads the alignment afresh on the next enable; a mirrored one left here would be taken
    // for the original.
    if (Engine::Text* t = text.Get())
        t->SetAlignment(static_cast<Engine::TextAnchor>(
            WithHorizontal(static_cast<int>(t->Alignment()), m_originalAlignment)));
}

void CameraFlipperGameUi::SetUp()
{
    m_originalAlignment =
        text ? HorizontalOf(static_cast<int>(text->Alignment())) : HorizontalAlignment::Center;
    ApplyFlipStatus();
}

void CameraFlipperGameUi::ApplyFlipStatus()
{
    const bool flipped = CameraFlipper::IsFlipped(globalCamera());
    Engine::Transform& transform = GetTransform();
    const Engine::Vector3 scale = transform.LocalScale();
    // std::abs drops the sign left by the previous pass, so signs do not accumulate: without
    // inversion, x = -2 becomes 2 once the camera is unflipped.
    transform.SetLocalScale({AxisSign(flipX, invertX, flipped) * std::abs(scale.x),
                             AxisSign(flipY, invertY, flipped) * std::abs(scale.y), scale.z});
    if (Engine::Text* t = text.Get())
    {
        const HorizontalAlignment mirrored = MirroredAlignment(m_originalAlignment, flipped);
        t->SetAlignment(
            static_cast<Engine::TextAnchor>(WithHorizontal(static_cast<int>(t->Alignment()), mirrored)));
    }
}

} // namespace Game
