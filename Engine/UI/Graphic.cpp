/*
 * Gives every graphic its cached vertex stream and its default hit test. Setters only mark the
 * stream dirty; Mesh compares the local rectangle with the one last built for and calls
 * PopulateMesh, which runs the subclass's OnPopulateMesh.
 */
#include "Engine/UI/Graphic.h"

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/RectTransform.h"

namespace Engine
{

void Graphic::SetColor(const Color& color)
{
    if (m_color == color)
        return;
    m_color = color;
    SetVerticesDirty();
}

RectTransform* Graphic::GetRectTransform() const
{
    return GetComponent<RectTransform>();
}

Canvas* Graphic::GetCanvas() const
{
    return GetComponentInParent<Canvas>();
}

bool Graphic::Raycast(Vector2 screenPoint) const
{
    const RectTransform* rect = GetRectTransform();
    return rect && rect->ContainsScreenPoint(screenPoint);
}

void Graphic::PopulateMesh(VertexHelper& vh)
{
    // Cleared before the check, so a graphic without a rectangle ends up with an empty stream.
    vh.Clear();
    if (GetRectTransform())
        OnPopulateMesh(vh);
}

const VertexHelper& Graphic::Mesh()
{
    const RectTransform* rect = GetRectTransform();
    return Mesh(rect ? rect->LocalRect() : Rect{});
}

const VertexHelper& Graphic::Mesh(const Rect& local)
{
    // The x and y catch a pivot change at equal size: at width 100, pivot 0 to 0.5 moves x from 0
    // to -50.
    if (m_verticesDirty || MeshOutdated() || local.width != m_meshWidth || local.height != m_meshHeight ||
        local.x != m_meshPivotX || local.y != m_meshPivotY)
    {
        PopulateMesh(m_mesh);
        m_verticesDirty = false;
        m_meshStamp = ++s_meshStamps;
        m_meshWidth = local.width;
        m_meshHeight = local.height;
        m_meshPivotX = local.x;
        m_meshPivotY = local.y;
    }
    return m_mesh;
}

void Graphic::OnPopulateMesh(VertexHelper& vh)
{
    vh.AddQuad(GetRectTransform()->LocalRect(), {0.0f, 0.0f, 1.0f, 1.0f}, Color32::From(m_color));
}

} // namespace Engine
