#pragma once
// Sizes the match's interface canvas for the screen: on a wide screen as a 1280 x 720 layout
// scaled to the screen's width; on a tall one so large that a row of `portraitSpan` canvas
// units (the energy panel) spans `portraitFill` of the screen's width, which keeps the energy
// cells and the Restart button finger-sized on a phone held upright.

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"

namespace Game
{

class HudScale final : public Engine::Component
{
public:
    Engine::Vector2 referenceResolution{1280.0f, 720.0f}; // the landscape layout, in pixels
    float portraitSpan = 420.0f;                          // canvas units
    float portraitFill = 0.92f;                           // share of the screen's width

    // The canvas's scale factor for a screen of this size (pixels per canvas unit).
    [[nodiscard]] float ScaleFor(int width, int height) const noexcept;

    void Awake() override;
    // Every frame: the screen may have turned.
    void LateUpdate() override;

private:
    void Apply();
};

} // namespace Game
