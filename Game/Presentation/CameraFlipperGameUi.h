#pragma once
// Keeps an interface element readable while its camera is mirrored: the element's scale
// follows the flip (with optional sign inversions) and its text's horizontal alignment is
// mirrored, restored when the element is disabled.

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "GameModules/Frame/EventBus.h"

namespace Engine
{
class Camera;
class Text;
} // namespace Engine

namespace Game
{

enum class HorizontalAlignment
{
    Left,
    Center,
    Right,
    Justified,
    Flush,
    Geometry, // centred on the glyphs' geometry
};

class CameraFlipperGameUi final : public Engine::Component
{
public:
    Engine::Ref<Engine::Camera> customCamera; // empty: the global camera is watched
    Engine::Ref<Engine::Text> text;           // optional: its alignment is mirrored
    bool flipX = true;
    bool flipY = false;
    bool invertX = false;
    bool invertY = false;

    // The watched camera: the custom one, else the rig's main camera, else the engine's.
    [[nodiscard]] Engine::Camera* globalCamera() const noexcept;
    [[nodiscard]] HorizontalAlignment OriginalAlignment() const noexcept { return m_originalAlignment; }

    // Left and right swap when flipped; the other four stay. Throws std::out_of_range for
    // any other value.
    [[nodiscard]] static HorizontalAlignment MirroredAlignment(HorizontalAlignment original, bool flipped);
    // +1 or -1: -1 when the axis flips and the camera is flipped, negated again by `invert`.
    [[nodiscard]] static float AxisSign(bool flipAxis, bool invert, bool flipped) noexcept;

    void OnEnable() override;
    void OnDisable() override;

private:
    void SetUp();
    void ApplyFlipStatus();

    SubscriptionPtr m_onFlipped;
    HorizontalAlignment m_originalAlignment = HorizontalAlignment::Center;
};

// The horizontal part of an engine text anchor, and an anchor with it replaced (the three
// alignments the engine's text has; the others leave the anchor as it is).
[[nodiscard]] HorizontalAlignment HorizontalOf(int textAnchor) noexcept;
[[nodiscard]] int WithHorizontal(int textAnchor, HorizontalAlignment alignment) noexcept;

} // namespace Game
