// The SDL backend under the offscreen driver: events pushed into SDL's queue come out as the
// engine's pointer, key, pause and resize events.

#include "Engine/Platform/SdlBackend.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/Input.h"
#include "Engine/Platform/Screen.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace
{

constexpr int W = 400;
constexpr int H = 300;

// Globals, because the component that fills them is created by type alone and gets no reference to
// the fixture. SetUp empties them for each test.
std::vector<bool> g_pauses;
std::vector<double> g_pauseRealtimes; // the world's real time each notice saw
double g_now = 0.0;                   // the backend's clock, in seconds

// Notes each pause notice together with the real time at that moment. Both lists grow in step, so
// equal indexes belong to the same notice.
class PauseRecorder : public Component
{
public:
    void OnApplicationPause(bool paused) override
    {
        g_pauses.push_back(paused);
        g_pauseRealtimes.push_back(Time::RealtimeSinceStartupPrecise());
    }
};

// Draws each frame (a clear, the way the renderer's passes draw) and notes it.
class FrameRecorder final : public ISystem
{
public:
    explicit FrameRecorder(World&) {}
    void Render() override
    {
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        events.push_back("drawn " + std::to_string(++frames));
    }
    std::vector<std::string> events;
    int frames = 0;
};

// Runs a real SdlBackend inside an Application, with g_now as its clock so that tests decide how
// much time passes. Deliver feeds events without running a frame, while the timing tests call
// RunFrame themselves.
class SdlBackendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_pauses.clear();
        g_pauseRealtimes.clear();
        g_now = 100.0;
        std::string error;
        // The clock lambda reads g_now on each call, so a test moves time forward by adding to
        // that variable.
        auto backend =
            SdlBackend::Create({"Backend test", W, H, true, false, true, [] { return g_now; }}, &error);
        // A machine without a usable display skips the tests instead of failing them. TearDown
        // still runs after a skip, with m_app empty, and resetting an empty pointer is harmless.
        if (!backend)
            GTEST_SKIP() << "no window with an OpenGL context through SDL here: " << error;
        // The plain pointer is taken before ownership moves into the Application, since the
        // unique_ptr is empty afterwards.
        m_backend = backend.get();
        m_app = std::make_unique<Application>(std::move(backend));
        GameObject::Create("Listener").AddComponent<PauseRecorder>();
        // Pumping first brings pending system events into SDL's queue, so the flush below removes
        // those as well. Left in, they would mix with the first delivery of a test.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); // the window's own start-up events
    }
    void TearDown() override
    {
        m_app.reset();
        Screen::SetSize(1280, 720);
    }

    // Pushes the events and polls them the way a frame does; answers the frame's pointers.
    std::vector<PointerEvent> Deliver(std::initializer_list<SDL_Event> events)
    {
        World& world = m_app->GetWorld();
        Input& input = world.GetSystem<Input>();
        // Without this, the returned list could still hold pointers from an earlier Deliver in the
        // same test.
        input.AfterLateUpdate(); // forget the last delivery
        // Elements of an initializer list are const while SDL_PushEvent takes a non-const pointer,
        // hence the copy. SDL copies the event into its queue, so the local may go.
        for (SDL_Event e : events)
            SDL_PushEvent(&e);
        m_keepRunning = m_backend->PollEvents(world);
        return input.PointerEvents();
    }
    SDL_Event Window(SDL_WindowEventID id, int data1 = 0, int data2 = 0) const
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        // Window events carry the id of the real window, as SDL's own would.
        e.window.windowID = SDL_GetWindowID(m_backend->Window());
        e.window.event = static_cast<Uint8>(id);
        e.window.data1 = data1;
        e.window.data2 = data2;
        return e;
    }
    static SDL_Event Mouse(Uint32 type, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, so only the member that belongs to the type is filled in.
        if (type == SDL_MOUSEMOTION)
        {
            e.motion.x = x;
            e.motion.y = y;
        }
        else
        {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    // SDL gives finger positions as fractions of the window, 0 to 1 from the top left, where mouse
    // positions are in window units.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y)
    {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event Simple(Uint32 type)
    {
        SDL_Event e{};
        e.type = type;
        return e;
    }

    // Not owned: it points into m_app's backend and is valid only while m_app lives.
    SdlBackend* m_backend = nullptr;
    std::unique_ptr<Application> m_app;
    bool m_keepRunning = true;
};

void ExpectPointer(const PointerEvent& e, int id, PointerPhase phase, const Vector2& position)
{
    EXPECT_EQ(e.pointerId, id);
    EXPECT_EQ(e.phase, phase);
    EXPECT_NEAR(e.position.x, position.x, 1e-3f);
    EXPECT_NEAR(e.position.y, position.y, 1e-3f);
}

TEST_F(SdlBackendTest, OpensAtTheRequestedSizeAndSetsTheScreen)
{
    EXPECT_TRUE(m_backend->HasDisplay());
    EXPECT_EQ(m_backend->PixelWidth(), W);
    EXPECT_EQ(Screen::Width(), W);
    EXPECT_EQ(Screen::Height(), H);
    EXPECT_NE(SdlBackend::ContextGeneration(), 0u);
    EXPECT_NE(SdlBackend::CurrentFlavour(), GLFlavour::None);
    EXPECT_GE(m_backend->FrameDelta(), 0.0);
}

TEST_F(SdlBackendTest, MouseIsPointerMinusOneWithTheOriginBottomLeft)
{
    // Of five events three remain: the first move comes before the press and the last after the
    // release. SDL counts y from the top, so the press at y = 50 in a window 300 high arrives at
    // 250.
    const auto events = Deliver({Mouse(SDL_MOUSEMOTION, 10, 10), Mouse(SDL_MOUSEBUTTONDOWN, 100, 50),
                                 Mouse(SDL_MOUSEMOTION, 120, 60), Mouse(SDL_MOUSEBUTTONUP, 130, 70),
                                 Mouse(SDL_MOUSEMOTION, 140, 80)});
    ASSERT_EQ(events.size(), 3u) << "moves count only while the button is held";
    ExpectPointer(events[0], -1, PointerPhase::Down, {100, H - 50});
    ExpectPointer(events[1], -1, PointerPhase::Move, {120, H - 60});
    ExpectPointer(events[2], -1, PointerPhase::Up, {130, H - 70});
}

TEST_F(SdlBackendTest, FingersGetTheSmallestFreeIds)
{
    // Finger 9001 gets id 0 and finger 42 gets id 1. Lifting 9001 frees 0, which finger 7 then
    // takes although 1 is still held. Finger 555 never went down, so its move has no id to use.
    // Here too y is flipped: 0.0, the top edge, becomes 300.
    const auto events =
        Deliver({Finger(SDL_FINGERDOWN, 9001, 0.25f, 0.5f), Finger(SDL_FINGERDOWN, 42, 0.5f, 0.0f),
                 Finger(SDL_FINGERMOTION, 42, 0.75f, 0.25f), Finger(SDL_FINGERUP, 9001, 0.3f, 0.5f),
                 Finger(SDL_FINGERDOWN, 7, 1.0f, 1.0f), Finger(SDL_FINGERMOTION, 555, 0.1f, 0.1f)});
    ASSERT_EQ(events.size(), 5u) << "a move of an unknown finger is dropped";
    ExpectPointer(events[0], 0, PointerPhase::Down, {0.25f * W, 0.5f * H});
    ExpectPointer(events[1], 1, PointerPhase::Down, {0.5f * W, 1.0f * H});
    ExpectPointer(events[2], 1, PointerPhase::Move, {0.75f * W, 0.75f * H});
    ExpectPointer(events[3], 0, PointerPhase::Up, {0.3f * W, 0.5f * H});
    ExpectPointer(events[4], 0, PointerPhase::Down, {1.0f * W, 0.0f});
}

TEST_F(SdlBackendTest, KeysArriveWithoutRepeats)
{
    SDL_Event down = Simple(SDL_KEYDOWN), repeat = Simple(SDL_KEYDOWN), up = Simple(SDL_KEYUP);
    down.key.keysym.sym = repeat.key.keysym.sym = up.key.keysym.sym = SDLK_SPACE;
    // SDL marks the repeats of a held key with a nonzero value here. Only the real press and the
    // release may reach Input.
    repeat.key.repeat = 1;
    Deliver({down, repeat, up});
    const auto& keys = m_app->GetWorld().GetSystem<Input>().KeyEvents();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].key, SDLK_SPACE);
    EXPECT_TRUE(keys[0].down);
    EXPECT_FALSE(keys[1].down);
}

TEST_F(SdlBackendTest, TypedTextArrivesWholeAndInOrder)
{
    // SDL sends typed text only while text input is active, so the backend must have turned it on
    // by now.
    EXPECT_TRUE(SDL_IsTextInputActive());
    auto text = [](const char* utf8)
    {
        SDL_Event e = Simple(SDL_TEXTINPUT);
        // The event holds its text in a fixed array. SDL_strlcpy stays within its size and ends it
        // with a NUL.
        SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
        return e;
    };
    Deliver({text("a"), text("\xC3\xA9"), text("\xE6\xB5\xB7"), text("xy")});
    const auto& typed = m_app->GetWorld().GetSystem<Input>().TextEvents();
    ASSERT_EQ(typed.size(), 4u);
    EXPECT_EQ(typed[0].text, "a");
    EXPECT_EQ(typed[1].text, "\xC3\xA9") << "a composed accent is one event of two bytes";
    EXPECT_EQ(typed[2].text, "\xE6\xB5\xB7");
    EXPECT_EQ(typed[3].text, "xy");
}

TEST_F(SdlBackendTest, MinimiseAndBackgroundPauseOnceAndResume)
{
    // Two reasons to pause arrive in one poll, as they can when an app is sent away. The second
    // must not notify components again, and the same holds for the two reasons to resume further
    // down.
    Deliver({Window(SDL_WINDOWEVENT_MINIMIZED), Simple(SDL_APP_WILLENTERBACKGROUND)});
    EXPECT_EQ(g_pauses, (std::vector<bool>{true})) << "already paused: no second notice";
    EXPECT_TRUE(m_backend->IsPaused());
    Deliver({Simple(SDL_APP_DIDENTERFOREGROUND), Window(SDL_WINDOWEVENT_RESTORED)});
    EXPECT_EQ(g_pauses, (std::vector<bool>{true, false}));
    Deliver({Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_RESTORED)});
    EXPECT_EQ(g_pauses, (std::vector<bool>{true, false, true, false}));
}

// A phone freezes a process in the background: no frame runs between the pause and the
// resume, yet the resume notice must see the time that passed.
TEST_F(SdlBackendTest, PauseNoticesSeeTheRealTimeOfTheirMoment)
{
    // The first frame at clock 100 is the zero point of real time, so the frame at 102 reads 2.0.
    m_app->RunFrame();
    g_now += 2.0;
    m_app->RunFrame();
    const double afterFrames = Time::RealtimeSinceStartupPrecise();
    EXPECT_DOUBLE_EQ(afterFrames, 2.0);
    g_now += 0.5;
    Deliver({Window(SDL_WINDOWEVENT_MINIMIZED)});
    // The clock goes from 102.5 to 502.5 without a frame. The resume notice must therefore read
    // 402.5, which is afterFrames + 400.5.
    g_now += 400.0; // frozen
    Deliver({Window(SDL_WINDOWEVENT_RESTORED)});
    ASSERT_EQ(g_pauseRealtimes.size(), 2u);
    EXPECT_DOUBLE_EQ(g_pauseRealtimes[0], afterFrames + 0.5);
    EXPECT_DOUBLE_EQ(g_pauseRealtimes[1], afterFrames + 400.5);
    // One more second gives 2 + 401.5 = 403.5. The 400 seconds already seen by the resume notice
    // must not be added again by this frame's own step.
    g_now += 1.0;
    m_app->RunFrame();
    EXPECT_DOUBLE_EQ(Time::RealtimeSinceStartupPrecise(), afterFrames + 401.5) << "counted once";
}

// Start-up (the driver, shaders, the first scene) may take a while before the first frame;
// that time is no game time, so the first picture shows the scene at 0 s and nothing jumps.
TEST_F(SdlBackendTest, TheFirstFrameStartsTheGameClock)
{
    // The first frame runs at clock 100.8 and still reads 0. The next, at 101.05, reads just the
    // 0.25 between the two.
    g_now += 0.8; // a slow start-up
    m_app->RunFrame();
    EXPECT_DOUBLE_EQ(Time::GameTimePrecise(), 0.0);
    g_now += 0.25;
    m_app->RunFrame();
    EXPECT_NEAR(Time::GameTimePrecise(), 0.25, 1e-9);
}

// Start-up timings stop at the moment a frame is on screen: the notice comes once, after that
// frame was drawn and swapped, before the next frame begins.
TEST_F(SdlBackendTest, TheShownNoticeComesRightAfterItsFramesSwap)
{
    auto& drawn = m_app->GetWorld().GetSystem<FrameRecorder>();
    std::vector<std::string>& events = drawn.events;
    // The callback waits for the second presented frame. It reads PresentedFrames itself, so
    // "shown 2" proves that the count was already raised when the notice came, and its place
    // before "drawn 3" proves that it wasn't late.
    m_backend->NotifyWhenShown(
        2, [&] { events.push_back("shown " + std::to_string(m_backend->PresentedFrames())); });
    for (int frame = 0; frame < 3; ++frame)
        m_app->RunFrame();
    EXPECT_EQ(events, (std::vector<std::string>{"drawn 1", "drawn 2", "shown 2", "drawn 3"}));
    EXPECT_EQ(m_backend->PresentedFrames(), 3);
}

TEST_F(SdlBackendTest, ResizeUpdatesTheScreenAndQuitEndsTheLoop)
{
    // The window is really resized before the event is pushed, so the size in the event and the
    // size of the window agree whichever the backend uses.
    SDL_SetWindowSize(m_backend->Window(), 640, 480);
    Deliver({Window(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480)});
    EXPECT_EQ(Screen::Width(), m_backend->PixelWidth());
    EXPECT_EQ(Screen::Height(), m_backend->PixelHeight());
    EXPECT_EQ(m_backend->PixelWidth(), 640);
    EXPECT_TRUE(m_keepRunning);
    Deliver({Simple(SDL_QUIT)});
    EXPECT_FALSE(m_keepRunning);
}

// Needs no fixture, since it must also run where no window can be opened. Agreement is checked in
// one direction: an opened window requires a yes from the probe, while a yes followed by a failed
// Create passes as long as an error text is given.
TEST(SdlBackendProbeTest, CanOpenDisplayAgreesWithCreate)
{
    std::string reason;
    const bool can = SdlBackend::CanOpenDisplay(&reason);
    std::string error;
    auto backend = SdlBackend::Create({"Probe", 64, 64, false, false, true}, &error);
    if (!can)
    {
        EXPECT_FALSE(reason.empty());
    }
    if (backend)
        EXPECT_TRUE(can) << "a window opened although the probe said no";
    else
        EXPECT_FALSE(error.empty());
}

} // namespace
