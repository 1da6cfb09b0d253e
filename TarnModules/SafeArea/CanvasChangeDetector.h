#pragma once
// Sits on a root canvas and tells the safe areas under it when their layout may be stale:
// the canvas's size, scale or position moved by a unit or more, the screen turned, or the
// unsafe margins moved by a canvas unit or more. Checked once a frame, in Update.

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Platform/Screen.h"
#include "TarnModules/SafeArea/SafeAreaOffsets.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace Engine
{
class Canvas;
class RectTransform;
} // namespace Engine

namespace TarnModules::SafeArea
{

class CanvasChangeDetector final : public Engine::Component
{
public:
    // A notification with no arguments; attaching and detaching may come from any thread.
    class ChangedEvent
    {
    public:
        using Handle = uint64_t;
        Handle Attach(std::function<void()> callback);
        void Detach(Handle handle);
        // Calls a snapshot of the callbacks, so that they may attach or detach meanwhile.
        void Raise();
        [[nodiscard]] size_t Count() const;

    private:
        mutable std::mutex m_mutex;
        std::vector<std::pair<Handle, std::function<void()>>> m_callbacks;
        Handle m_next = 1;
    };

    ChangedEvent OnChanged;

    // The detector on the canvas's object, added there when missing.
    static CanvasChangeDetector& GetDetector(Engine::Canvas& canvas);

    void Awake() override;
    void Update() override;

    // Changes reported since creation.
    [[nodiscard]] int ChangesReported() const noexcept { return m_changesReported; }

private:
    [[nodiscard]] bool HasChanged(Engine::Vector2 size, Engine::Vector3 scale, Engine::Vector3 position,
                                  Engine::ScreenOrientation orientation,
                                  const SafeAreaOffsets& margins) const;

    Engine::Ref<Engine::RectTransform> m_rectTransform;
    Engine::Vector2 m_previousCanvasSize{0.0f};
    Engine::Vector3 m_previousCanvasScale{0.0f}; // the transform's scale times the canvas's scale factor
    Engine::Vector3 m_previousCanvasPosition{0.0f};
    std::optional<Engine::ScreenOrientation> m_previousScreenOrientation;
    SafeAreaOffsets m_previousMargins; // canvas units
    int m_changesReported = 0;
};

} // namespace TarnModules::SafeArea
