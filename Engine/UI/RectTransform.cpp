/*
 * Works out where an interface rectangle lies from its anchors, pivot, position and size relative
 * to its parent. CanvasRect climbs through ParentRect to the nearest rectangle or canvas above,
 * then CanvasRectIn places this one inside it. Nothing is cached, so each query walks the parents
 * again. Results are in canvas units until ScreenRect multiplies them by the root canvas's scale.
 */
#include "Engine/UI/RectTransform.h"

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Canvas.h"

namespace Engine
{

Rect RectTransform::ParentRect(const Rect* rootCanvasUnits) const
{
    // The canvas object's own rectangle is the whole canvas, whatever its anchors say.
    if (const auto* canvas = GetComponent<Canvas>())
        return rootCanvasUnits ? *rootCanvasUnits : canvas->RootCanvas().CanvasUnitsRect();
    // Parents with neither a rectangle nor a canvas are passed over. The first rectangle found
    // recurses up its own chain.
    for (const Transform* t = GetTransform().Parent(); t; t = t->Parent())
    {
        const GameObject& object = t->GetGameObject();
        if (const auto* rect = object.GetComponent<RectTransform>())
            return rect->CanvasRect(rootCanvasUnits);
        if (auto* canvas = object.GetComponent<Canvas>())
            return rootCanvasUnits ? *rootCanvasUnits : canvas->RootCanvas().CanvasUnitsRect();
    }
    // With no canvas above, the screen in pixels serves as the parent.
    return {0.0f, 0.0f, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

Rect RectTransform::CanvasRect() const
{
    return CanvasRect(nullptr);
}

Rect RectTransform::CanvasRect(const Rect* rootCanvasUnits) const
{
    const Rect parent = ParentRect(rootCanvasUnits);
    if (GetComponent<Canvas>())
        return parent;
    return CanvasRectIn(parent);
}

Rect RectTransform::CanvasRectIn(const Rect& parent) const noexcept
{
    const Vector2 parentMin{parent.x, parent.y};
    const Vector2 parentSize{parent.width, parent.height};
    const Vector2 anchorMinPos = parentMin + m_anchorMin * parentSize;
    const Vector2 anchorMaxPos = parentMin + m_anchorMax * parentSize;
    // In an 800 by 600 parent at the origin, with anchors and pivot at 0.5, a size delta of 100 by
    // 50 and position (10, 0), the anchors meet at (400, 300), the pivot lies at (410, 300) and
    // the corner at (360, 275).
    const Vector2 size = (anchorMaxPos - anchorMinPos) + m_sizeDelta;
    const Vector2 pivotPos = anchorMinPos + (anchorMaxPos - anchorMinPos) * m_pivot + m_anchoredPosition;
    const Vector2 min = pivotPos - size * m_pivot;
    return {min.x, min.y, size.x, size.y};
}

Rect RectTransform::LocalRect() const
{
    const Rect r = CanvasRect();
    // A canvas object fills the whole canvas whatever its own settings, so its centre is used as
    // the pivot.
    const Vector2 pivot = GetComponent<Canvas>() ? Vector2{0.5f} : m_pivot;
    return {-pivot.x * r.width, -pivot.y * r.height, r.width, r.height};
}

Vector2 RectTransform::PivotCanvasPosition() const
{
    const Rect r = CanvasRect();
    const Rect local = LocalRect();
    // The local corner is minus pivot times size, so this adds it back: 360 + 50 = 410.
    return {r.x - local.x, r.y - local.y};
}

void RectTransform::LocalRectAndPivot(const Rect& rootCanvasUnits, Rect& local,
                                      Vector2& pivotCanvasPosition) const
{
    // Gives the results of LocalRect and PivotCanvasPosition from a single walk up the parents.
    SplitAtPivot(CanvasRect(&rootCanvasUnits), GetComponent<Canvas>() ? Vector2{0.5f} : m_pivot, local,
                 pivotCanvasPosition);
}

void RectTransform::SplitAtPivot(const Rect& r, Vector2 pivot, Rect& local,
                                 Vector2& pivotCanvasPosition) noexcept
{
    local = {-pivot.x * r.width, -pivot.y * r.height, r.width, r.height};
    pivotCanvasPosition = {r.x - local.x, r.y - local.y};
}

Rect RectTransform::ScreenRect() const
{
    const Rect r = CanvasRect();
    const float s = ScaleFactor();
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

Vector2 RectTransform::OffsetMin() const noexcept
{
    return m_anchoredPosition - m_sizeDelta * m_pivot;
}

Vector2 RectTransform::OffsetMax() const noexcept
{
    return m_anchoredPosition + m_sizeDelta * (Vector2{1.0f} - m_pivot);
}

void RectTransform::SetOffsetMin(Vector2 v) noexcept
{
    // The opposite edge stays put. With pivot 0.5, size delta 100 and position 0, moving the
    // minimum from -50 to -30 gives size delta 80 and position 10, so the maximum is still 50.
    const Vector2 change = v - OffsetMin();
    m_sizeDelta -= change;
    m_anchoredPosition += change * (Vector2{1.0f} - m_pivot);
}

void RectTransform::SetOffsetMax(Vector2 v) noexcept
{
    const Vector2 change = v - OffsetMax();
    m_sizeDelta += change;
    m_anchoredPosition += change * m_pivot;
}

void RectTransform::SetFixed(Vector2 anchor, Vector2 pivot, Vector2 position, Vector2 size) noexcept
{
    // Equal anchors span nothing, so the size delta is the full size.
    m_anchorMin = m_anchorMax = anchor;
    m_pivot = pivot;
    m_anchoredPosition = position;
    m_sizeDelta = size;
}

void RectTransform::Stretch() noexcept
{
    // The pivot is left as it was; with a zero size delta it does not affect the area covered.
    m_anchorMin = Vector2{0.0f};
    m_anchorMax = Vector2{1.0f};
    m_anchoredPosition = Vector2{0.0f};
    m_sizeDelta = Vector2{0.0f};
}

Canvas* RectTransform::GetCanvas() const
{
    return GetComponentInParent<Canvas>();
}

Canvas* RectTransform::GetRootCanvas() const
{
    Canvas* canvas = GetCanvas();
    return canvas ? &canvas->RootCanvas() : nullptr;
}

float RectTransform::ScaleFactor() const
{
    const Canvas* root = GetRootCanvas();
    return root ? root->ScaleFactor() : 1.0f;
}

} // namespace Engine
