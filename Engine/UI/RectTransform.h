#pragma once
// The rectangle of an interface element, laid out inside its parent's rectangle (the nearest
// ancestor with a RectTransform, or the canvas) through the normal Transform hierarchy.
//
// Anchors are fractions of the parent's rectangle; the anchored position is the pivot's
// offset from the anchor point (the pivot's place between the two anchor corners); the size
// delta is how much larger the rectangle is than the span between the anchors. All lengths
// are canvas units; ScreenRect converts to pixels with the root canvas's scale factor.
// Layout is computed on demand from these values, so it needs no renderer and no frame.

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Platform/Screen.h"

namespace Engine
{

class Canvas;

class RectTransform final : public Component
{
public:
    [[nodiscard]] Vector2 AnchorMin() const noexcept { return m_anchorMin; }
    [[nodiscard]] Vector2 AnchorMax() const noexcept { return m_anchorMax; }
    [[nodiscard]] Vector2 Pivot() const noexcept { return m_pivot; }
    [[nodiscard]] Vector2 AnchoredPosition() const noexcept { return m_anchoredPosition; }
    [[nodiscard]] Vector2 SizeDelta() const noexcept { return m_sizeDelta; }
    void SetAnchorMin(Vector2 v) noexcept { m_anchorMin = v; }
    void SetAnchorMax(Vector2 v) noexcept { m_anchorMax = v; }
    void SetAnchors(Vector2 min, Vector2 max) noexcept { m_anchorMin = min, m_anchorMax = max; }
    void SetPivot(Vector2 v) noexcept { m_pivot = v; }
    void SetAnchoredPosition(Vector2 v) noexcept { m_anchoredPosition = v; }
    void SetSizeDelta(Vector2 v) noexcept { m_sizeDelta = v; }

    // Lower-left corner relative to the lower-left anchor, upper-right corner relative to the
    // upper-right anchor. Setting one keeps the other corner where it is.
    [[nodiscard]] Vector2 OffsetMin() const noexcept;
    [[nodiscard]] Vector2 OffsetMax() const noexcept;
    void SetOffsetMin(Vector2 v) noexcept;
    void SetOffsetMax(Vector2 v) noexcept;

    // Anchors at one point with the given size and pivot position: the usual fixed-size element.
    void SetFixed(Vector2 anchor, Vector2 pivot, Vector2 position, Vector2 size) noexcept;
    // Anchors at the parent's corners, insets 0: the element covers its parent.
    void Stretch() noexcept;

    // The rectangle relative to its own pivot, canvas units (what a graphic fills).
    [[nodiscard]] Rect LocalRect() const;
    // The rectangle relative to the canvas's lower-left corner, canvas units.
    [[nodiscard]] Rect CanvasRect() const;
    // The rectangle in screen pixels, origin bottom left.
    [[nodiscard]] Rect ScreenRect() const;
    // The pivot's place relative to the canvas, canvas units.
    [[nodiscard]] Vector2 PivotCanvasPosition() const;
    // LocalRect and PivotCanvasPosition from one layout pass (what drawing asks each frame),
    // given the root canvas's CanvasUnitsRect, which every element of its tree shares.
    void LocalRectAndPivot(const Rect& rootCanvasUnits, Rect& local, Vector2& pivotCanvasPosition) const;

    // The rectangle relative to the canvas for the rectangle `parent` it is laid out in (what
    // CanvasRect works out for an element that is not a canvas, given its parent's).
    [[nodiscard]] Rect CanvasRectIn(const Rect& parent) const noexcept;
    // A rectangle relative to the canvas, split into the part relative to `pivot` (a fraction
    // of its size) and the pivot's place.
    static void SplitAtPivot(const Rect& canvasRect, Vector2 pivot, Rect& local,
                             Vector2& pivotCanvasPosition) noexcept;

    // The nearest canvas on this object or above it, and its root (null when there is none).
    [[nodiscard]] Canvas* GetCanvas() const;
    [[nodiscard]] Canvas* GetRootCanvas() const;
    // Pixels per canvas unit: the root canvas's scale factor, 1 outside any canvas.
    [[nodiscard]] float ScaleFactor() const;

    [[nodiscard]] bool ContainsScreenPoint(Vector2 screenPoint) const
    {
        return ScreenRect().Contains(screenPoint);
    }

private:
    // With `rootCanvasUnits` null the root canvas is looked up.
    [[nodiscard]] Rect ParentRect(const Rect* rootCanvasUnits) const;
    [[nodiscard]] Rect CanvasRect(const Rect* rootCanvasUnits) const;

    Vector2 m_anchorMin{0.5f};
    Vector2 m_anchorMax{0.5f};
    Vector2 m_pivot{0.5f};
    Vector2 m_anchoredPosition{0.0f};
    Vector2 m_sizeDelta{100.0f};
};

} // namespace Engine
