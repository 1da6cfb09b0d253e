/*
 * Recomputes the canvas scale from the screen size on waking and again late in every frame.
 */
#include "Game/Presentation/HudScale.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Platform/Screen.h"
#include "Engine/UI/Canvas.h"

#include <algorithm>

namespace Game
{

float HudScale::ScaleFor(int width, int height) const noexcept
{
    const float w = static_cast<float>(std::max(width, 1));
    const float h = static_cast<float>(std::max(height, 1));
    // With the defaults, 1080 x 1920 gives 0.92 * 1080 / 420, about 2.37, and 1920 x 1080 gives
    // 1920 / 1280 = 1.5. A square screen takes the landscape branch.
    if (h > w)
        return portraitFill * w / std::max(portraitSpan, 1.0f);
    return w / std::max(referenceResolution.x, 1.0f);
}

void HudScale::Awake()
{
    Apply();
}

void HudScale::LateUpdate()
{
    Apply();
}

void HudScale::Apply()
{
    if (auto* canvas = GetComponent<Engine::Canvas>())
        canvas->SetScaleFactor(ScaleFor(Engine::Screen::Width(), Engine::Screen::Height()));
}

} // namespace Game
