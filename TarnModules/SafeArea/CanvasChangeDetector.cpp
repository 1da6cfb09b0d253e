/*
 * Compares a root canvas's geometry, orientation and unsafe margins with the values last reported,
 * and raises an event when they differ enough. Update gathers the current values, HasChanged
 * judges them, and Raise runs the subscribers before the new values are stored as the next
 * baseline. GetDetector gives subscribers on the same canvas one shared component. The callback
 * list is guarded by a mutex, which is released before the callbacks run.
 */
#include "TarnModules/SafeArea/CanvasChangeDetector.h"

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/RectTransform.h"
#include "TarnModules/SafeArea/Utils.h"

#include <algorithm>
#include <cmath>

namespace TarnModules::SafeArea
{
namespace
{
bool Moved(float a, float b) noexcept
{
    return !(std::fabs(a - b) < 1.0f); // not-a-number counts as moved
}
} // namespace

CanvasChangeDetector::ChangedEvent::Handle
CanvasChangeDetector::ChangedEvent::Attach(std::function<void()> callback)
{
    std::lock_guard lock(m_mutex);
    // Handles count up from 1, which leaves 0 free to mean no subscription: detaching it removes
    // nothing.
    const Handle handle = m_next++;
    m_callbacks.emplace_back(handle, std::move(callback));
    return handle;
}

void CanvasChangeDetector::ChangedEvent::Detach(Handle handle)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_callbacks, [handle](const auto& entry) { return entry.first == handle; });
}

void CanvasChangeDetector::ChangedEvent::Raise()
{
    // The callbacks are copied and run with the lock released, since Attach or Detach called from
    // one of them would otherwise lock the same non-recursive mutex again. A callback detached
    // after the copy still runs in this round.
    std::vector<std::pair<Handle, std::function<void()>>> snapshot;
    {
        std::lock_guard lock(m_mutex);
        snapshot = m_callbacks;
    }
    for (const auto& [handle, callback] : snapshot)
        if (callback)
            callback();
}

size_t CanvasChangeDetector::ChangedEvent::Count() const
{
    std::lock_guard lock(m_mutex);
    return m_callbacks.size();
}

CanvasChangeDetector& CanvasChangeDetector::GetDetector(Engine::Canvas& canvas)
{
    if (auto* detector = canvas.GetComponent<CanvasChangeDetector>())
        return *detector;
    return canvas.GetGameObject().AddComponent<CanvasChangeDetector>();
}

void CanvasChangeDetector::Awake()
{
    auto* rect = GetComponent<Engine::RectTransform>();
    if (!rect)
        rect = &GetGameObject().AddComponent<Engine::RectTransform>();
    m_rectTransform = rect;
}

void CanvasChangeDetector::Update()
{
    const Engine::RectTransform* rect = m_rectTransform.Get();
    const auto* canvas = GetComponent<Engine::Canvas>();
    if (!rect || !canvas)
        return;
    const Engine::Rect area = rect->CanvasRect();
    const Engine::Vector2 size{area.width, area.height};
    const Engine::Vector3 scale = GetTransform().LocalScale() * canvas->ScaleFactor();
    const Engine::Vector3 position = GetTransform().LocalPosition();
    const Engine::ScreenOrientation orientation = Engine::Screen::Orientation();
    // Passing the canvas's own transform makes the scale ratio in Utils 1, leaving the pixel
    // margins divided by the scale factor.
    const SafeAreaOffsets margins = Utils::GetScaledSafeAreaOffsets(*canvas, GetTransform());
    if (!HasChanged(size, scale, position, orientation, margins))
        return;
    ++m_changesReported;
    OnChanged.Raise();
    // The baseline moves only after a report, so slow drift adds up: a width growing by 0.4 a
    // frame is reported on the third, at 1.2.
    m_previousCanvasSize = size;
    m_previousCanvasScale = scale;
    m_previousCanvasPosition = position;
    m_previousScreenOrientation = orientation;
    m_previousMargins = margins;
}

bool CanvasChangeDetector::HasChanged(Engine::Vector2 size, Engine::Vector3 scale, Engine::Vector3 position,
                                      Engine::ScreenOrientation orientation,
                                      const SafeAreaOffsets& margins) const
{
    if (m_previousScreenOrientation != orientation)
        return true; // the first frame has no previous orientation
    const Engine::Vector3& s = m_previousCanvasScale;
    const Engine::Vector3& p = m_previousCanvasPosition;
    const SafeAreaOffsets& m = m_previousMargins;
    return Moved(size.x, m_previousCanvasSize.x) || Moved(size.y, m_previousCanvasSize.y) ||
           Moved(scale.x, s.x) || Moved(scale.y, s.y) || Moved(scale.z, s.z) || Moved(position.x, p.x) ||
           Moved(position.y, p.y) || Moved(position.z, p.z) || Moved(margins.left, m.left) ||
           Moved(margins.right, m.right) || Moved(margins.bottom, m.bottom) || Moved(margins.top, m.top);
}

} // namespace TarnModules::SafeArea
