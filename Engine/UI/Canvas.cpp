/*
 * Answers what the renderer needs to know of a canvas: its scale, whether it is a root, and its
 * place among the others. Canvases enter the world's registry when enabled and leave it when
 * disabled. The registry filters out nested ones only when asked for its sorted list, so moving a
 * canvas under another needs no call here.
 */
#include "Engine/UI/Canvas.h"

#include "Engine/Core/GameObject.h"
#include "Engine/UI/CanvasRenderer.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/Graphic.h"

#include <algorithm>
#include <cmath>

namespace Engine
{

float Canvas::ScaleFactor() const
{
    if (const auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->IsEnabled())
        if (scaler->scaleMode == CanvasScaleMode::ScaleWithScreenSize)
            return scaler->ComputeScaleFactor(
                {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())});
    return m_scaleFactor;
}

Rect Canvas::CanvasUnitsRect() const
{
    return CanvasUnitsRect(ScaleFactor());
}

Rect Canvas::CanvasUnitsRect(float scale)
{
    // The scale is a divisor: a 1600 pixel wide screen at scale 2 is 800 units wide.
    return {0.0f, 0.0f, static_cast<float>(Screen::Width()) / scale,
            static_cast<float>(Screen::Height()) / scale};
}

bool Canvas::IsRootCanvas() const
{
    // The parents are cheap to walk; looking through each one's components is what costs.
    bool kept = m_rootParentCount >= 0 && m_rootCanvasChanges == s_canvasChanges;
    int count = 0;
    // Testing count first also keeps the index inside the array, as a kept count is at most
    // KEPT_PARENTS.
    for (const Transform* t = GetTransform().Parent(); t && kept; t = t->Parent(), ++count)
        kept = count < m_rootParentCount && m_rootParents[count] == t;
    // The counts must match too: with parents A and B kept and only A left, the loop ends without
    // finding a difference.
    if (kept && count == m_rootParentCount)
        return m_isRoot;

    m_isRoot = true;
    count = 0;
    for (const Transform* t = GetTransform().Parent(); t; t = t->Parent(), ++count)
    {
        if (count < KEPT_PARENTS)
            m_rootParents[count] = t;
        // No early exit on a hit: the whole chain has to be recorded for the next comparison.
        if (t->GetGameObject().GetComponent<Canvas>())
            m_isRoot = false;
    }
    // Eight parents fit; with nine the answer is still right but is worked out again at each call.
    m_rootParentCount = count <= KEPT_PARENTS ? count : -1;
    m_rootCanvasChanges = s_canvasChanges;
    return m_isRoot;
}

Canvas& Canvas::RootCanvas() const
{
    auto* root = const_cast<Canvas*>(this);
    for (const Transform* t = GetTransform().Parent(); t; t = t->Parent())
        if (auto* c = t->GetGameObject().GetComponent<Canvas>())
            root = c;
    return *root;
}

namespace
{
void CollectFrom(const GameObject& object, std::vector<Graphic*>& out)
{
    // An inactive object hides its whole subtree, while a disabled graphic further down skips only
    // itself.
    if (!object.IsActiveInHierarchy())
        return;
    for (const auto& component : object.Components())
        if (auto* graphic = dynamic_cast<Graphic*>(component.get()); graphic && graphic->IsActiveAndEnabled())
            out.push_back(graphic);
    for (const Transform* child : object.GetTransform().Children())
        CollectFrom(child->GetGameObject(), out);
}
} // namespace

void Canvas::CollectGraphics(std::vector<Graphic*>& out) const
{
    // Appends to the list without clearing it, unlike SortedRootCanvases.
    CollectFrom(GetGameObject(), out);
}

void Canvas::OnEnable()
{
    World& world = GetGameObject().GetWorld();
    world.GetSystem<CanvasRegistry>().Add(*this);
    world.GetSystem<EventSystem>(); // a canvas is what makes pointer events matter
    world.GetSystem<CanvasRenderer>();
}

void Canvas::OnDisable()
{
    if (auto* registry = GetGameObject().GetWorld().FindSystem<CanvasRegistry>())
        registry->Remove(*this);
}

float CanvasScaler::ComputeScaleFactor(Vector2 screenSize) const noexcept
{
    // A zero size would send the logarithm to infinity, and callers divide by the result.
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screenSize.x <= 0.0f ||
        screenSize.y <= 0.0f)
        return 1.0f;
    // For 1600 x 600 against 800 x 600 the logs are 1 and 0; a match of 0.5 blends them to 0.5,
    // giving a scale of about 1.41.
    const float logWidth = std::log2(screenSize.x / referenceResolution.x);
    const float logHeight = std::log2(screenSize.y / referenceResolution.y);
    return std::exp2(Lerp(logWidth, logHeight, matchWidthOrHeight));
}

void CanvasRegistry::Add(Canvas& canvas)
{
    // A second entry would list the canvas twice; one already present keeps its position.
    if (std::find(m_canvases.begin(), m_canvases.end(), &canvas) == m_canvases.end())
        m_canvases.push_back(&canvas);
}

void CanvasRegistry::Remove(Canvas& canvas)
{
    std::erase(m_canvases, &canvas);
}

void CanvasRegistry::SortedRootCanvases(std::vector<Canvas*>& out) const
{
    out.clear();
    for (Canvas* c : m_canvases)
        if (c->IsRootCanvas())
            out.push_back(c);
    // Insertion sort: stable like std::stable_sort, without its scratch buffer, and there are
    // only a few canvases.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->SortOrder() < out[j - 1]->SortOrder(); --j)
            std::swap(out[j], out[j - 1]);
}

} // namespace Engine
