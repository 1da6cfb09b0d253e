#pragma once
// The base of everything an interface draws: a colour, whether it can be hit by the pointer,
// and the vertex stream it fills for its rectangle. The stream is rebuilt when the graphic
// says it changed or its rectangle moved; with no renderer it is still built on request, so
// tests can measure it.

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/VertexHelper.h"

#include <cstdint>
#include <memory>

namespace Engine
{

class Canvas;
class CanvasTexture;
class RectTransform;

class Graphic : public Component
{
public:
    [[nodiscard]] const Color& GetColor() const noexcept { return m_color; }
    void SetColor(const Color& color);
    // Multiplies the colour when drawn (buttons tint their graphic without changing it).
    [[nodiscard]] const Color& Tint() const noexcept { return m_tint; }
    void SetTint(const Color& tint) noexcept { m_tint = tint; }

    // Only graphics that are raycast targets are hit by the pointer.
    [[nodiscard]] bool RaycastTarget() const noexcept { return m_raycastTarget; }
    void SetRaycastTarget(bool target) noexcept { m_raycastTarget = target; }

    // The texture of the stream's default run (null: the white texture).
    [[nodiscard]] virtual std::shared_ptr<const CanvasTexture> MainTexture() const { return nullptr; }

    // The rectangle on this object (null when there is none: nothing drawn, nothing hit).
    [[nodiscard]] RectTransform* GetRectTransform() const;
    [[nodiscard]] Canvas* GetCanvas() const;

    // Whether the pointer at `screenPoint` hits this graphic.
    [[nodiscard]] virtual bool Raycast(Vector2 screenPoint) const;

    // Ask for the stream to be rebuilt before it is next used.
    void SetVerticesDirty() noexcept { m_verticesDirty = true; }
    [[nodiscard]] bool VerticesDirty() const noexcept { return m_verticesDirty; }
    // Clears `vh` and fills it; what the renderer and tests call.
    void PopulateMesh(VertexHelper& vh);
    // The stream, rebuilt only when dirty or the rectangle changed.
    [[nodiscard]] const VertexHelper& Mesh();
    // The same for the rectangle `local` (this graphic's LocalRect, already worked out).
    [[nodiscard]] const VertexHelper& Mesh(const Rect& local);
    // Changes whenever the stream is rebuilt, and no two streams ever share one (a graphic
    // made where a destroyed one was gets a new one), so a renderer can keep what it made of
    // the stream until this moves.
    [[nodiscard]] uint64_t MeshStamp() const noexcept { return m_meshStamp; }

protected:
    // Fills the stream for the rectangle; the default is one quad of the colour.
    virtual void OnPopulateMesh(VertexHelper& vh);
    // Whether the cached stream went stale for a reason of the graphic's own (an atlas grew).
    [[nodiscard]] virtual bool MeshOutdated() const { return false; }

private:
    Color m_color = Color::White();
    Color m_tint = Color::White();
    bool m_raycastTarget = true;
    bool m_verticesDirty = true;
    float m_meshWidth = -1.0f; // the rectangle the cached stream was built for
    float m_meshHeight = -1.0f;
    float m_meshPivotX = -1.0f;
    float m_meshPivotY = -1.0f;
    uint64_t m_meshStamp = 0;
    static inline uint64_t s_meshStamps = 0; // the last stamp handed out
    VertexHelper m_mesh;
};

} // namespace Engine
