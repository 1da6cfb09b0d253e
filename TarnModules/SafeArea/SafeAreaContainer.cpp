/*
 * Pins the rectangle's anchors to its parent's corners, then turns the computed insets into
 * offsets from them, and records which properties it drives.
 */
#include "TarnModules/SafeArea/SafeAreaContainer.h"

#include "Engine/UI/RectTransform.h"

namespace TarnModules::SafeArea
{

void SafeAreaContainer::Prepare()
{
    if (Engine::RectTransform* rect = m_rectTransform.Get())
        rect->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
}

void SafeAreaContainer::UpdateLayoutTracker()
{
    m_tracker.Clear();
    m_tracker.Add(DrivenProperties::SizeDelta | DrivenProperties::AnchorMin | DrivenProperties::AnchorMax |
                  DrivenProperties::Rotation | DrivenProperties::AnchoredPosition | DrivenProperties::Pivot);
}

void SafeAreaContainer::UpdateAnchors()
{
    // Layout is computed from these values on demand: nothing else to rebuild.
    if (Engine::RectTransform* rect = m_rectTransform.Get())
    {
        rect->SetOffsetMin({m_offset.left, m_offset.bottom});
        // The maximum corner is offset from the parent's upper right, so insets go in negated:
        // right 20 and top 44 give (-20, -44).
        rect->SetOffsetMax({-m_offset.right, -m_offset.top});
    }
}

} // namespace TarnModules::SafeArea
