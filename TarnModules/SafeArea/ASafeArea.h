#pragma once
// The base of components that keep an interface rectangle clear of the screen's unsafe
// margins. Each chosen edge is inset by the larger of its minimum and the device's margin
// (in the rectangle's units), plus its extra margin. The insets are recomputed only when the
// root canvas's detector reports a change, at most once a frame, in the next Update.

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "TarnModules/SafeArea/CanvasChangeDetector.h"
#include "TarnModules/SafeArea/SafeAreaOffsets.h"

#include <cstdint>

namespace Engine
{
class Canvas;
class RectTransform;
} // namespace Engine

namespace TarnModules::SafeArea
{

// Which properties of a rectangle a component sets itself (tools must leave them alone).
struct DrivenProperties
{
    enum Property : uint32_t
    {
        SizeDelta = 1,
        AnchorMin = 2,
        AnchorMax = 4,
        Rotation = 8,
        AnchoredPosition = 16,
        Pivot = 32,
    };
    uint32_t driven = 0;

    void Clear() noexcept { driven = 0; }
    void Add(uint32_t properties) noexcept { driven |= properties; }
    [[nodiscard]] bool Drives(uint32_t property) const noexcept { return (driven & property) == property; }
};

class ASafeArea : public Engine::Component
{
public:
    bool m_hasLeftSafeArea = true;
    float m_minLeftMargin = 0.0f; // interface units, at least 0
    float m_addLeftMargin = 0.0f; // added after the minimum is applied
    bool m_hasRightSafeArea = true;
    float m_minRightMargin = 0.0f;
    float m_addRightMargin = 0.0f;
    bool m_hasBottomSafeArea = true;
    float m_minBottomMargin = 0.0f;
    float m_addBottomMargin = 0.0f;
    bool m_hasTopSafeArea = true;
    float m_minTopMargin = 0.0f;
    float m_addTopMargin = 0.0f;

    // Asks for a recomputation in the next frame.
    void SetDirty() noexcept { m_isDirty = true; }
    [[nodiscard]] bool IsDirty() const noexcept { return m_isDirty; }
    // The insets last computed, in the rectangle's units.
    [[nodiscard]] const SafeAreaOffsets& Offset() const noexcept { return m_offset; }
    [[nodiscard]] const DrivenProperties& Tracker() const noexcept { return m_tracker; }
    [[nodiscard]] Engine::Canvas* RootCanvas() const noexcept { return m_rootCanvas.Get(); }
    // Layouts computed since creation.
    [[nodiscard]] int LayoutUpdates() const noexcept { return m_layoutUpdates; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

protected:
    virtual void Prepare() = 0;
    virtual void UpdateLayoutTracker() = 0;
    virtual void UpdateAnchors() = 0;

    void CalculateOffsets();

    Engine::Ref<Engine::RectTransform> m_rectTransform;
    Engine::Ref<Engine::Canvas> m_rootCanvas;
    SafeAreaOffsets m_offset;
    DrivenProperties m_tracker;
    Engine::Ref<CanvasChangeDetector> changeDetector;
    bool m_isDirty = false;

private:
    bool FindRootCanvas();
    void AttachAndLayOut();
    void LayoutUpdate();

    CanvasChangeDetector::ChangedEvent::Handle m_subscription = 0;
    int m_layoutUpdates = 0;
};

} // namespace TarnModules::SafeArea
