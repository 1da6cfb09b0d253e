#include "Engine/Platform/SdlBackend.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/Files.h"
#include "Engine/Platform/Input.h"
#include "Engine/Platform/Screen.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>

namespace Engine
{
namespace
{

constexpr const char* TAG = "[Platform] ";

GLFlavour g_flavour = GLFlavour::None;
uint64_t g_generation = 0;
uint64_t g_generationCounter = 0;

void SetSdlError(std::string* out, const char* what)
{
    if (out)
        *out = std::string(what) + ": " + SDL_GetError();
}

// The GL attributes of one attempt; the desktop core profile first, ES 3.0 as a fallback.
void SetContextAttributes(GLFlavour flavour)
{
    SDL_GL_ResetAttributes();
    const bool es = flavour == GLFlavour::ES30;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    if (!es)
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
}

// Video and the GL library stay loaded for the rest of the process once a window has opened:
// closing the last window would unload the GL driver, and Mesa's driver does not release its
// state when unloaded (reopening it for every window leaks it).
void KeepGLDriverLoaded()
{
    static bool kept = false;
    if (kept)
        return;
    kept = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
}

// With no display SDL falls back to its offscreen driver, whose window nobody sees: it counts
// as a display only when it was asked for (screenshots and tests ask for it).
bool IsUnaskedOffscreen()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool offscreen = driver && std::strcmp(driver, "offscreen") == 0;
    return offscreen && !(wanted && std::strcmp(wanted, "offscreen") == 0);
}

} // namespace

bool SdlBackend::CanOpenDisplay(std::string* reason)
{
#if defined(__linux__) && !defined(__ANDROID__)
    // Without an X or Wayland display there is nothing to probe, and probing Wayland only
    // prints libwayland's complaints.
    const auto set = [](const char* value) { return value && *value; };
    if (!set(SDL_getenv("DISPLAY")) && !set(SDL_getenv("WAYLAND_DISPLAY")) &&
        !set(SDL_GetHint(SDL_HINT_VIDEODRIVER)))
    {
        if (reason)
            *reason = "no display";
        return false;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        SetSdlError(reason, "no video");
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool hasGl = driver && std::strcmp(driver, "dummy") != 0;
    const bool hasDisplay = SDL_GetNumVideoDisplays() > 0 && !IsUnaskedOffscreen();
    if (reason && !hasGl)
        *reason = "the video driver has no OpenGL";
    else if (reason && !hasDisplay)
        *reason = "no display";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return hasGl && hasDisplay;
}

std::unique_ptr<SdlBackend> SdlBackend::Create(const SdlBackendOptions& options, std::string* error)
{
    std::unique_ptr<SdlBackend> backend(new SdlBackend());
    backend->m_queuedPointers.reserve(16); // a frame's scripted presses, without growing mid-match
    if (!backend->Open(options, error))
        return nullptr;
    return backend;
}

bool SdlBackend::Open(const SdlBackendOptions& options, std::string* error)
{
    // Touches stay touches and the mouse stays the mouse: the engine gives each its own id.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        SetSdlError(error, "SDL video could not start");
        return false;
    }
    if (IsUnaskedOffscreen())
    {
        if (error)
            *error = "no display (only SDL's unasked offscreen driver)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    KeepGLDriverLoaded();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.resizable ? SDL_WINDOW_RESIZABLE : 0;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    for (GLFlavour flavour : {GLFlavour::Desktop33, GLFlavour::ES30})
    {
        SetContextAttributes(flavour);
        m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    options.width, options.height, flags);
        if (!m_window)
            continue;
        m_context = SDL_GL_CreateContext(m_window);
        if (m_context)
        {
            g_flavour = flavour;
            break;
        }
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (!m_context)
    {
        SetSdlError(error, "no OpenGL 3.3 or ES 3.0 context");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    g_generation = ++g_generationCounter;
    if (options.vsync && SDL_GL_SetSwapInterval(-1) != 0)
        SDL_GL_SetSwapInterval(1);
    if (!options.vsync)
        SDL_GL_SetSwapInterval(0);
    RefreshPixelSize();
    // Typed text is composed by SDL (dead keys, input methods); input fields read it from Input.
    SDL_StartTextInput();
    m_clock = options.clock ? options.clock
                            : []
    {
        return static_cast<double>(SDL_GetPerformanceCounter()) /
               static_cast<double>(SDL_GetPerformanceFrequency());
    };
    m_lastFrameTime = m_clock();
    m_frameSeconds = options.frameSeconds;
    Log::Info(std::string(TAG) + "window " + std::to_string(m_pixelWidth) + "x" +
              std::to_string(m_pixelHeight) + " on " + SDL_GetCurrentVideoDriver() + ", GL " +
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return true;
}

SdlBackend::~SdlBackend()
{
    if (m_context)
    {
        SDL_GL_DeleteContext(m_context);
        g_generation = 0;
        g_flavour = GLFlavour::None;
    }
    if (m_window)
    {
        SDL_StopTextInput();
        SDL_DestroyWindow(m_window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

GLFlavour SdlBackend::CurrentFlavour() noexcept
{
    return g_flavour;
}

uint64_t SdlBackend::ContextGeneration() noexcept
{
    return g_generation;
}

// ---- Frame

bool SdlBackend::PollEvents(World& world)
{
    bool keepRunning = true;
    Input& input = world.GetSystem<Input>(); // made at the first frame, not at the first touch
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        if (event.type == SDL_QUIT)
            keepRunning = false;
        else
            HandleEvent(event, world);
    }
    if (!m_queuedPointers.empty())
    {
        for (const PointerEvent& e : m_queuedPointers)
            input.PushPointer(e);
        m_queuedPointers.clear();
    }
    return keepRunning;
}

void SdlBackend::HandleEvent(const SDL_Event& event, World& world)
{
    switch (event.type)
    {
    case SDL_WINDOWEVENT:
        HandleWindowEvent(event, world);
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        SetPaused(world, true);
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        SetPaused(world, false);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (!event.key.repeat)
            world.GetSystem<Input>().PushKey(
                {static_cast<int>(event.key.keysym.sym), event.type == SDL_KEYDOWN});
        break;
    case SDL_TEXTINPUT:
        world.GetSystem<Input>().PushText({event.text.text});
        break;
    default:
        HandlePointer(event, world);
        break;
    }
}

void SdlBackend::HandleWindowEvent(const SDL_Event& event, World& world)
{
    if (event.window.windowID != SDL_GetWindowID(m_window))
        return;
    switch (event.window.event)
    {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
        RefreshPixelSize();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        SetPaused(world, true);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        SetPaused(world, false);
        break;
    default:
        break;
    }
}

void SdlBackend::HandlePointer(const SDL_Event& event, World& world)
{
    Input& input = world.GetSystem<Input>();
    int windowW = 1, windowH = 1;
    SDL_GetWindowSize(m_window, &windowW, &windowH);
    const float scaleX = static_cast<float>(m_pixelWidth) / static_cast<float>(std::max(windowW, 1));
    const float scaleY = static_cast<float>(m_pixelHeight) / static_cast<float>(std::max(windowH, 1));
    // Window coordinates grow downwards; the engine's pixels grow upwards from the bottom left.
    auto mousePixel = [&](int x, int y)
    {
        return Vector2(static_cast<float>(x) * scaleX,
                       static_cast<float>(m_pixelHeight) - static_cast<float>(y) * scaleY);
    };
    auto fingerPixel = [&](float x, float y)
    { return Vector2(x * static_cast<float>(m_pixelWidth), (1.0f - y) * static_cast<float>(m_pixelHeight)); };
    switch (event.type)
    {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
            return;
        m_mouseDown = event.type == SDL_MOUSEBUTTONDOWN;
        input.PushPointer({-1, m_mouseDown ? PointerPhase::Down : PointerPhase::Up,
                           mousePixel(event.button.x, event.button.y)});
        break;
    case SDL_MOUSEMOTION:
        // Hovering means nothing to the game; only a held mouse moves a pointer.
        if (event.motion.which != SDL_TOUCH_MOUSEID && m_mouseDown)
            input.PushPointer({-1, PointerPhase::Move, mousePixel(event.motion.x, event.motion.y)});
        break;
    case SDL_FINGERDOWN:
        input.PushPointer({FingerIndex(event.tfinger.fingerId, true), PointerPhase::Down,
                           fingerPixel(event.tfinger.x, event.tfinger.y)});
        break;
    case SDL_FINGERMOTION:
        if (const int id = FingerIndex(event.tfinger.fingerId, false); id >= 0)
            input.PushPointer({id, PointerPhase::Move, fingerPixel(event.tfinger.x, event.tfinger.y)});
        break;
    case SDL_FINGERUP:
        if (const int id = FingerIndex(event.tfinger.fingerId, false); id >= 0)
        {
            input.PushPointer({id, PointerPhase::Up, fingerPixel(event.tfinger.x, event.tfinger.y)});
            m_fingers.erase(event.tfinger.fingerId);
        }
        break;
    default:
        break;
    }
}

// The smallest pointer id not held by another finger, so that ids stay 0..n.
int SdlBackend::FingerIndex(int64_t fingerId, bool allocate)
{
    if (auto it = m_fingers.find(fingerId); it != m_fingers.end())
        return it->second;
    if (!allocate)
        return -1;
    int id = 0;
    while (std::any_of(m_fingers.begin(), m_fingers.end(), [id](const auto& f) { return f.second == id; }))
        ++id;
    m_fingers[fingerId] = id;
    return id;
}

void SdlBackend::SetPaused(World& world, bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    // The world's real time is summed per frame; a process frozen in the background (as
    // phones do) runs no frame until after the resume. Bring it up to this moment first, so
    // the notice sees the time away; the next frame's delta starts from here.
    world.AdvanceRealtime(FrameDelta());
    world.NotifyApplicationPause(paused);
}

void SdlBackend::RefreshPixelSize()
{
    SDL_GL_GetDrawableSize(m_window, &m_pixelWidth, &m_pixelHeight);
    Screen::SetSize(m_pixelWidth, m_pixelHeight);
}

double SdlBackend::FrameDelta()
{
    const double now = m_clock();
    // The first frame starts the clock: the start-up before it (the GL driver, the shaders,
    // the first scene's build) is no game time, so the first picture is the scene at 0 s.
    const double delta = m_clockStarted ? std::max(0.0, now - m_lastFrameTime) : 0.0;
    m_clockStarted = true;
    m_lastFrameTime = now;
    return m_frameSeconds > 0.0 ? m_frameSeconds : delta;
}

void SdlBackend::Present()
{
    if (!m_pendingScreenshot.empty())
    {
        SaveScreenshot(m_pendingScreenshot);
        m_pendingScreenshot.clear();
    }
    SDL_GL_SwapWindow(m_window);
    ++m_presentedFrames;
    if (m_shownHook && m_presentedFrames >= m_shownFrame)
    {
        // A swap only queues the frame (an offscreen surface's does nothing): wait for it.
        glFinish();
        std::function<void()> shown = std::move(m_shownHook);
        m_shownHook = {};
        shown();
    }
}

void SdlBackend::NotifyWhenShown(int64_t frame, std::function<void()> shown)
{
    m_shownFrame = frame;
    m_shownHook = std::move(shown);
}

// ---- Pixels

void SdlBackend::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const
{
    width = m_pixelWidth;
    height = m_pixelHeight;
    const size_t row = static_cast<size_t>(width) * 4;
    rgba.resize(row * static_cast<size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL rows run bottom to top; images run top to bottom.
    std::vector<uint8_t> swap(row);
    for (int y = 0; y < height / 2; ++y)
    {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
}

bool SdlBackend::SaveScreenshot(const std::string& path) const
{
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    ReadPixels(rgba, width, height);
    // The back buffer's alpha is whatever blending left there; a picture is opaque.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    // Encoded in memory, then written whole: an interrupted run never leaves half a picture
    // in place of an earlier one.
    std::string png;
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4) == 0 ||
        !Files::WriteTextAtomic(path, png))
    {
        Log::Error(std::string(TAG) + "could not write the screenshot " + path);
        return false;
    }
    return true;
}

} // namespace Engine
