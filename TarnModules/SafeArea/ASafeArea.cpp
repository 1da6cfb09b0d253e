/*
 * Works out how far a rect must be inset on each side of its root canvas and applies that through
 * its anchors. Awake finds the rect and canvas, and OnEnable subscribes to canvas changes and lays
 * out at once. Later changes only mark the object dirty, so several between two frames cost one
 * layout in Update. An object without a canvas keeps looking for one in Update.
 */
#include "TarnModules/SafeArea/ASafeArea.h"

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/RectTransform.h"
#include "TarnModules/SafeArea/Utils.h"

#include <algorithm>

namespace TarnModules::SafeArea
{
namespace
{
// Minimum and extra margins below 0 count as 0: an inset never pushes content off the screen.
float Inset(bool has, float minimum, float added, float margin) noexcept
{
    // With minimum 20, added 10 and a safe-area margin of 44 the inset is 44 + 10 = 54; with
    // margin 0 it is 20 + 10 = 30. A side that is switched off gets 0, whatever its minimum and
    // extra.
    return has ? std::max({minimum, margin, 0.0f}) + std::max(added, 0.0f) : 0.0f;
}
} // namespace

void ASafeArea::Awake()
{
    auto* rect = GetComponent<Engine::RectTransform>();
    if (!rect)
        rect = &GetGameObject().AddComponent<Engine::RectTransform>();
    // Must be set before FindRootCanvas, which starts its search from this rect.
    m_rectTransform = rect;
    FindRootCanvas();
}

bool ASafeArea::FindRootCanvas()
{
    const Engine::RectTransform* rect = m_rectTransform.Get();
    Engine::Canvas* root = rect ? rect->GetRootCanvas() : nullptr;
    if (!root)
        return false;
    m_rootCanvas = root;
    changeDetector = &CanvasChangeDetector::GetDetector(*root);
    SetDirty();
    return true;
}

void ASafeArea::OnEnable()
{
    if (m_rootCanvas)
        AttachAndLayOut();
}

void ASafeArea::AttachAndLayOut()
{
    // A subscription of 0 means not attached, which prevents a second handler. The handler
    // captures `this`, so OnDisable has to detach it.
    if (CanvasChangeDetector* detector = changeDetector.Get(); detector && m_subscription == 0)
        m_subscription = detector->OnChanged.Attach([this] { SetDirty(); });
    Prepare();
    UpdateLayoutTracker();
    LayoutUpdate();
}

void ASafeArea::OnDisable()
{
    if (!m_rootCanvas)
        return;
    if (CanvasChangeDetector* detector = changeDetector.Get(); detector && m_subscription != 0)
        detector->OnChanged.Detach(m_subscription);
    // Reset even if the detector is gone, so the next enable can attach again.
    m_subscription = 0;
    m_tracker.Clear();
}

void ASafeArea::Update()
{
    if (m_isDirty)
    {
        LayoutUpdate();
        // Cleared after the layout, so a mark made during it does not trigger another one.
        m_isDirty = false;
    }
    // Created outside any canvas: lay out once moved under one.
    if (!m_rootCanvas && FindRootCanvas())
        AttachAndLayOut();
}

void ASafeArea::LayoutUpdate()
{
    if (!IsActiveAndEnabled() || !m_rectTransform || !m_rootCanvas)
        return;
    CalculateOffsets();
    UpdateAnchors();
    ++m_layoutUpdates;
}

void ASafeArea::CalculateOffsets()
{
    const SafeAreaOffsets s = Utils::GetScaledSafeAreaOffsets(*m_rootCanvas, GetTransform());
    const SafeAreaOffsets insets{Inset(m_hasLeftSafeArea, m_minLeftMargin, m_addLeftMargin, s.left),
                                 Inset(m_hasRightSafeArea, m_minRightMargin, m_addRightMargin, s.right),
                                 Inset(m_hasBottomSafeArea, m_minBottomMargin, m_addBottomMargin, s.bottom),
                                 Inset(m_hasTopSafeArea, m_minTopMargin, m_addTopMargin, s.top)};
    // An invalid result keeps the previous offsets, and UpdateAnchors still runs with those.
    if (insets.IsValid())
        m_offset = insets;
}

} // namespace TarnModules::SafeArea
