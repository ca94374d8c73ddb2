// The SDL backend in a real window (run under Xvfb): drawing reaches the window letterboxed,
// the platform keys toggle fullscreen, and the message pump quits and blocks as the game needs.
#include "platform/sdl_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Without a window manager, every new SDL window takes the keyboard focus (SDL forces it) and
// the older ones never hear that it came back, so windows of tests running side by side on one
// Xvfb would block each other. Only the focus and minimise events a test pushes itself, marked
// with this value, reach the backend.
constexpr Sint32 kPushedByTest = 0x7E57;

int KeepOnlyPushedActivityEvents(void*, SDL_Event* event) {
    if (event->type != SDL_WINDOWEVENT) {
        return 1;
    }
    switch (event->window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            return event->window.data1 == kPushedByTest;
        default:
            return 1;
    }
}

bool HaveDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

class BackendWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveDisplay()) {
            GTEST_SKIP() << "no display; run under xvfb-run";
        }
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_TRUE(Start());
        // Let the window's own start-up events (shown, exposed) arrive before a test pushes its own.
        for (int i = 0; i < 20; ++i) {
            ASSERT_EQ(backend.ProcessMessage(), 0);
            SDL_Delay(10);
        }
    }

    void TearDown() override { backend.Shutdown(); }

    // Xvfb resets itself when its last client leaves and refuses connections meanwhile, which
    // the previous shutdown may just have caused: try again for a while.
    testing::AssertionResult Start() {
        std::string errors;
        for (int attempt = 0; attempt < 20; ++attempt) {
            testing::internal::CaptureStderr();
            const bool started = backend.Init();
            errors = testing::internal::GetCapturedStderr();
            if (started) {
                SDL_SetEventFilter(KeepOnlyPushedActivityEvents, nullptr);
                return testing::AssertionSuccess();
            }
            SDL_Delay(100);
        }
        return testing::AssertionFailure() << errors;
    }

    SDL_Window* Window() const { return backend.Window().Window(); }

    // The colour shown in the window at (x, y), read back from the renderer after Present.
    uint32_t WindowColorAt(int x, int y) const {
        uint32_t pixel = 0;
        SDL_Rect one = {x, y, 1, 1};
        EXPECT_EQ(SDL_RenderReadPixels(backend.Window().Renderer(), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0)
            << SDL_GetError();
        return pixel & 0xFFFFFF;
    }

    void PushWindowEvent(Uint8 what) const { PushWindowEvent(what, SDL_GetWindowID(Window())); }

    static void PushWindowEvent(Uint8 what, Uint32 window_id) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = window_id;
        event.window.event = what;
        event.window.data1 = kPushedByTest;
        SDL_PushEvent(&event);
    }

    static void PushKey(SDL_Scancode code, Uint16 mod, Uint8 repeat = 0) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.repeat = repeat;
        event.key.keysym.scancode = code;
        event.key.keysym.sym = SDL_GetKeyFromScancode(code);
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
    }

    bool Fullscreen() const { return (SDL_GetWindowFlags(Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

    SdlBackend backend;
};

TEST_F(BackendWindowTest, OpensTheGamesWindow) {
    EXPECT_STREQ(SDL_GetWindowTitle(Window()), "Vandrel Ver.200");
    int w = 0, h = 0;
    SDL_GetWindowSize(Window(), &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_NE(SDL_GetWindowFlags(Window()) & SDL_WINDOW_RESIZABLE, 0u);
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(backend.Window().Renderer(), &info), 0);
    if (std::getenv("SDL_RENDER_DRIVER") == nullptr) {
        // Xvfb has no GPU: its GL is llvmpipe at best, which the backend passes over.
        EXPECT_STREQ(info.name, "software");
    }
}

TEST_F(BackendWindowTest, DrawnFrameReachesTheWindow) {
    backend.ClearScreen();
    backend.DrawBox(100, 100, 200, 150, 0x00FF00, true);
    backend.DrawBox(100, 100, 200, 150, 0x008000, false);
    backend.DrawLine(0, 300, 400, 300, 0x303030);
    backend.DrawText(600, 580, 0xFFFFFF, "Now Loading...");
    ASSERT_EQ(backend.ProcessMessage(), 0);
    backend.Present();

    EXPECT_EQ(backend.Screen().ColorAt(150, 125), 0x00FF00u);
    EXPECT_EQ(WindowColorAt(150, 125), 0x00FF00u);
    EXPECT_EQ(WindowColorAt(100, 100), 0x008000u);
    EXPECT_EQ(WindowColorAt(199, 149), 0x008000u);
    EXPECT_EQ(WindowColorAt(200, 150), 0x000000u);
    EXPECT_EQ(WindowColorAt(399, 300), 0x303030u);
    EXPECT_EQ(WindowColorAt(400, 300), 0x000000u);
    int text_pixels = 0;
    for (int y = 580; y < 596; ++y) {
        for (int x = 600; x < 720; ++x) {
            text_pixels += WindowColorAt(x, y) != 0;
        }
    }
    EXPECT_GT(text_pixels, 50) << "the loading text shows";
}

TEST_F(BackendWindowTest, ResizedWindowShowsThePictureCentredWithBlackBars) {
    SDL_SetWindowSize(Window(), 1024, 768);
    int w = 0, h = 0;
    for (int i = 0; i < 100 && (w != 1024 || h != 768); ++i) {
        backend.ProcessMessage();
        SDL_Delay(10);
        SDL_GetRendererOutputSize(backend.Window().Renderer(), &w, &h);
    }
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);
    backend.ClearScreen();
    backend.DrawBox(0, 0, 800, 600, 0x202020, true);
    backend.DrawBox(100, 100, 200, 150, 0x00FF00, true);
    backend.Present();
    // 1024 x 768 holds the picture once: it sits at (112, 84), unscaled.
    EXPECT_EQ(WindowColorAt(112, 84), 0x202020u);
    EXPECT_EQ(WindowColorAt(111, 84), 0x000000u);
    EXPECT_EQ(WindowColorAt(112, 83), 0x000000u);
    EXPECT_EQ(WindowColorAt(911, 683), 0x202020u);
    EXPECT_EQ(WindowColorAt(912, 683), 0x000000u);
    EXPECT_EQ(WindowColorAt(212, 184), 0x00FF00u);
    EXPECT_EQ(WindowColorAt(211, 184), 0x202020u);
}

TEST_F(BackendWindowTest, F11AndAltEnterToggleFullscreenAndStayOutOfTheSnapshot) {
    uint8_t keys[KEY_STATE_SIZE];
    ASSERT_FALSE(Fullscreen());
    PushKey(SDL_SCANCODE_F11, KMOD_NONE);
    backend.ProcessMessage();
    EXPECT_TRUE(Fullscreen());
    PushKey(SDL_SCANCODE_RETURN, KMOD_LALT);
    backend.ProcessMessage();
    EXPECT_FALSE(Fullscreen());
    backend.ReadKeyState(keys);
    for (int code = 0; code < KEY_STATE_SIZE; ++code) {
        EXPECT_EQ(keys[code], 0) << code;
    }
    // A held F11 repeating changes nothing; Enter alone is a key like any other, one fire can take.
    Bindings bindings = DefaultBindings();
    ASSERT_TRUE(RebindKey(bindings, ACTION_FIRE, 0x1C));
    backend.SetBindings(bindings);
    PushKey(SDL_SCANCODE_F11, KMOD_NONE, 1);
    PushKey(SDL_SCANCODE_RETURN, KMOD_NONE);
    backend.ProcessMessage();
    EXPECT_FALSE(Fullscreen());
    backend.ReadKeyState(keys);
    EXPECT_EQ(keys[KEY_Z], 1);
}

TEST_F(BackendWindowTest, ClosingTheWindowEndsTheGameForGood) {
    EXPECT_EQ(backend.ProcessMessage(), 0);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(backend.ProcessMessage(), -1);
    EXPECT_EQ(backend.ProcessMessage(), -1);
}

TEST_F(BackendWindowTest, LostFocusBlocksUntilTheWindowIsActiveAgain) {
    const Uint32 id = SDL_GetWindowID(Window());
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    std::thread refocus([id] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, id);
    });
    const auto start = std::chrono::steady_clock::now();
    const int result = backend.ProcessMessage();
    const auto waited = std::chrono::steady_clock::now() - start;
    refocus.join();
    EXPECT_EQ(result, 0);
    EXPECT_GE(waited, std::chrono::milliseconds(150));
    EXPECT_EQ(backend.ProcessMessage(), 0) << "active again: no more waiting";
}

TEST_F(BackendWindowTest, MinimisedWindowBlocksUntilRestoredOrClosed) {
    const Uint32 id = SDL_GetWindowID(Window());
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    std::thread restore([id] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        PushWindowEvent(SDL_WINDOWEVENT_RESTORED, id);
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(backend.ProcessMessage(), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    restore.join();
    EXPECT_EQ(backend.ProcessMessage(), 0) << "restored: no more waiting";

    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    std::thread close([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(backend.ProcessMessage(), -1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    close.join();
}

TEST_F(BackendWindowTest, SoundsLoadThroughTheBackendAndShutdownTwiceIsHarmless) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(backend.LoadSound("no_such_dir\\missing.mp3", 3), -1);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "vandrel: no no_such_dir folder here: playing without its sounds\n");
    backend.PlaySound(-1);
    backend.StopSound(-1);
    backend.Shutdown();
    backend.Shutdown();
    EXPECT_EQ(backend.ProcessMessage(), -1);
    EXPECT_TRUE(Start()) << "a second start after shutdown";
}

}  // namespace
