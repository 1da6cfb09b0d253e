#pragma once
// A screen-space canvas: the root of an interface tree drawn over the cameras' picture, with
// a sort order (higher draws on top and is hit first) and a scale factor from screen pixels to
// canvas units (canvas units = pixels / scale factor). A canvas nested under another canvas
// is part of its root canvas's tree: its own sort order and scale are not used.

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/Screen.h"

#include <cstdint>
#include <vector>

namespace Engine
{

class Graphic;

class Canvas final : public Component
{
public:
    Canvas() noexcept { ++s_canvasChanges; }
    ~Canvas() override { ++s_canvasChanges; }

    [[nodiscard]] int SortOrder() const noexcept { return m_sortOrder; }
    void SetSortOrder(int order) noexcept { m_sortOrder = order; }

    // From the canvas scaler on this object when there is one, else the constant factor.
    [[nodiscard]] float ScaleFactor() const;
    void SetScaleFactor(float factor) noexcept { m_scaleFactor = factor > 0.0f ? factor : 1.0f; }

    // The canvas in canvas units, origin at the screen's bottom left.
    [[nodiscard]] Rect CanvasUnitsRect() const;
    // The same for a scale factor already asked for.
    [[nodiscard]] static Rect CanvasUnitsRect(float scaleFactor);
    [[nodiscard]] bool IsRootCanvas() const;
    // The outermost canvas above (or this one).
    [[nodiscard]] Canvas& RootCanvas() const;

    // The enabled graphics of this canvas's tree in drawing order (parents before children,
    // siblings in order, components in order): the last one is on top.
    void CollectGraphics(std::vector<Graphic*>& out) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override { ++s_canvasChanges; }

private:
    int m_sortOrder = 0;
    float m_scaleFactor = 1.0f;
    // IsRootCanvas's last answer, asked for every canvas each frame: it holds while the parents
    // are the same objects and no canvas was made or destroyed anywhere since.
    static constexpr int KEPT_PARENTS = 8;
    mutable const Transform* m_rootParents[KEPT_PARENTS] = {};
    mutable int m_rootParentCount = -1; // -1: nothing kept
    mutable uint64_t m_rootCanvasChanges = 0;
    mutable bool m_isRoot = true;
    static inline uint64_t s_canvasChanges = 0; // moves when any canvas is made or destroyed
};

enum class CanvasScaleMode
{
    ConstantPixelSize,   // the canvas's own scale factor
    ScaleWithScreenSize, // from the reference resolution
};

// Scales a canvas so that a layout made for a reference resolution fits other screens.
class CanvasScaler final : public Component
{
public:
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{800.0f, 600.0f}; // pixels; both positive
    float matchWidthOrHeight = 0.0f;             // 0 follows the width, 1 the height, between blends

    // Blends in log space, so that matching halfway between a screen twice as wide and one
    // half as high gives 1, not 1.25.
    [[nodiscard]] float ComputeScaleFactor(Vector2 screenSize) const noexcept;
};

// The enabled root canvases of a world, kept in the order they were enabled.
class CanvasRegistry final : public ISystem
{
public:
    explicit CanvasRegistry(World&) { m_canvases.reserve(256); } // ships' labels come and go mid-match
    void Add(Canvas& canvas);
    void Remove(Canvas& canvas);
    // Root canvases from the bottom (drawn first) to the top: by sort order, then enabling order.
    void SortedRootCanvases(std::vector<Canvas*>& out) const;

private:
    std::vector<Canvas*> m_canvases; // removed in OnDisable, so never dangling
};

} // namespace Engine
