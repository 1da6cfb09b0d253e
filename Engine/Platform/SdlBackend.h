#pragma once
// The desktop (and later mobile) platform: an SDL2 window with an OpenGL context, mouse,
// touch and key input turned into the engine's events, pause on minimise or background,
// real frame time, and screenshots of the back buffer.
//
// Sections: options and creation / frame (events, delta, present) / pixels and screenshots /
// the context's generation (lets GPU resources know whether their handles are still valid).

#include "Engine/Platform/Input.h"
#include "Engine/Platform/PlatformBackend.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace Engine
{

class World;

struct SdlBackendOptions
{
    std::string title = "Naval Battle";
    int width = 1280; // window size in screen units
    int height = 720;
    bool resizable = true;
    bool vsync = true;   // adaptive when the driver has it, else plain; ignored when unsupported
    bool hidden = false; // tests draw into a hidden window
    // Seconds of a monotonic clock; empty: SDL's performance counter. Tests pass their own to
    // stand for time that passes while the process is frozen.
    std::function<double()> clock = {};
    // Above 0: every frame is this many seconds long, whatever the clock says, so that a
    // window plays the same frames as a headless run with the same frame time.
    double frameSeconds = 0.0;
};

// Which flavour of GL the context speaks; shaders pick their version line from it.
enum class GLFlavour
{
    None,
    Desktop33, // OpenGL 3.3 core, used as the ES 3.0 subset
    ES30,
};

class SdlBackend final : public IPlatformBackend
{
public:
    // Whether a window with a GL context can be opened at all (false with no display, or
    // with a video driver that has no GL). `reason` says why not.
    [[nodiscard]] static bool CanOpenDisplay(std::string* reason = nullptr);
    // Opens the window and its context, or answers null with the reason.
    [[nodiscard]] static std::unique_ptr<SdlBackend> Create(const SdlBackendOptions& options = {},
                                                            std::string* error = nullptr);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    bool PollEvents(World& world) override;
    [[nodiscard]] double FrameDelta() override;
    void Present() override;
    [[nodiscard]] bool HasDisplay() const override { return true; }

    // Drawable size in pixels (differs from the window size on high-density screens).
    [[nodiscard]] int PixelWidth() const noexcept { return m_pixelWidth; }
    [[nodiscard]] int PixelHeight() const noexcept { return m_pixelHeight; }
    [[nodiscard]] SDL_Window* Window() const noexcept { return m_window; }
    [[nodiscard]] bool IsPaused() const noexcept { return m_paused; }

    // The back buffer as RGBA rows from top to bottom. Valid between drawing and Present.
    void ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;
    // Writes the back buffer as a PNG now (call after the frame is drawn, before Present).
    bool SaveScreenshot(const std::string& path) const;
    // Writes the next presented frame as a PNG, right before its swap.
    void RequestScreenshot(std::string path) { m_pendingScreenshot = std::move(path); }
    // Calls `shown` once, right after the swap of frame `frame` (counted from 1 at the first
    // Present; the next one when that has passed), once the GPU has finished drawing it: the
    // moment that frame is on screen.
    void NotifyWhenShown(int64_t frame, std::function<void()> shown);
    // Frames swapped so far.
    [[nodiscard]] int64_t PresentedFrames() const noexcept { return m_presentedFrames; }
    // Scripted pointer input (an autopilot's), delivered at the start of the next frame after
    // the platform's own events, as the headless backend delivers it.
    void QueuePointer(const PointerEvent& event) { m_queuedPointers.push_back(event); }

    // The live context's flavour and generation (0: no context). The generation changes
    // every time a context is created, so handles made in an older one are known stale.
    [[nodiscard]] static GLFlavour CurrentFlavour() noexcept;
    [[nodiscard]] static uint64_t ContextGeneration() noexcept;

private:
    SdlBackend() = default;
    bool Open(const SdlBackendOptions& options, std::string* error);
    void HandleEvent(const SDL_Event& event, World& world);
    void HandleWindowEvent(const SDL_Event& event, World& world);
    void HandlePointer(const SDL_Event& event, World& world);
    void SetPaused(World& world, bool paused);
    void RefreshPixelSize();
    int FingerIndex(int64_t fingerId, bool allocate);

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr; // SDL_GLContext
    int m_pixelWidth = 0;
    int m_pixelHeight = 0;
    bool m_paused = false;
    bool m_mouseDown = false;
    std::function<double()> m_clock;            // never empty once created
    double m_lastFrameTime = 0.0;               // m_clock at the previous frame, or at the last pause notice
    bool m_clockStarted = false;                // a frame or a pause notice has asked for its delta
    std::unordered_map<int64_t, int> m_fingers; // SDL finger id -> pointer id 0..n
    std::string m_pendingScreenshot;
    int64_t m_presentedFrames = 0;
    int64_t m_shownFrame = 0;          // NotifyWhenShown's frame
    std::function<void()> m_shownHook; // empty once called
    double m_frameSeconds = 0.0;       // SdlBackendOptions::frameSeconds
    std::vector<PointerEvent> m_queuedPointers;
};

} // namespace Engine
