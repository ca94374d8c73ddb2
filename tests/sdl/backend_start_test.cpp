// Start-up without a display, and the clock and sleep, which need no window.
#include "platform/sdl_backend.h"
#include "platform/sdl_platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

// Restores an environment variable when the test ends.
class SavedEnv {
public:
    // Records whether the variable was set, and its value, so the destructor can either restore it
    // or unset it.
    explicit SavedEnv(const char* name) : name_(name) {
        const char* value = std::getenv(name);
        had_ = value != nullptr;
        if (had_) {
            value_ = value;
        }
    }
    ~SavedEnv() {
        if (had_) {
            // Overwrite flag 1 puts back the saved value even after the test changed it.
            setenv(name_, value_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    bool had_ = false;
    std::string value_;
};

TEST(BackendStart, WithoutADisplayInitFailsWithOneLine) {
    struct stat dri;
    // With a DRM device, SDL can open a console window without X11 or Wayland, so the failure this
    // test expects would not happen.
    if (stat("/dev/dri", &dri) == 0) {
        GTEST_SKIP() << "a DRM device lets SDL show a console window without X11 or Wayland";
    }
    // All three are unset so that SDL finds no display server and no forced video driver.
    SavedEnv display("DISPLAY"), wayland("WAYLAND_DISPLAY"), driver("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    std::unique_ptr<Platform> platform = CreateSdlPlatform();
    testing::internal::CaptureStderr();
    const bool started = platform->Init();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(started);
    EXPECT_NE(errors.find("vandrel: no display"), std::string::npos) << errors;
    // Only our line counts: libwayland may add one of its own while SDL probes for a display.
    size_t ours = 0;
    for (size_t at = errors.find("vandrel:"); at != std::string::npos; at = errors.find("vandrel:", at + 1)) {
        ++ours;
    }
    EXPECT_EQ(ours, 1u) << errors;
    platform->Shutdown();
}

TEST(BackendStart, ADriverNamedByTheUserIsTrusted) {
    SavedEnv driver("SDL_VIDEODRIVER");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Overwrite flag 0 keeps any audio driver already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SdlBackend backend;
    ASSERT_TRUE(backend.Init());
    backend.DrawBox(0, 0, 10, 10, 0xFFFFFF, true);
    backend.Present();
    EXPECT_EQ(backend.ProcessMessage(), 0);
    backend.Shutdown();
}

TEST(BackendStart, ClockCountsMillisecondsIn31Bits) {
    SdlBackend backend;
    // The clock must stay within 0 to CLOCK_MASK, and a 30 ms sleep must move it by at least 30
    // but less than 1000.
    const int before = backend.Clock();
    backend.Sleep(30);
    const int after = backend.Clock();
    EXPECT_GE(before, 0);
    EXPECT_LE(after, CLOCK_MASK);
    EXPECT_GE(after - before, 30);
    EXPECT_LT(after - before, 1000);
}

TEST(BackendStart, SleepZeroIsAShortPollNotABusyReturn) {
    SdlBackend backend;
    const auto start = std::chrono::steady_clock::now();
    // Forty Sleep(0) calls must take at least 10 ms in all, so each one really waits, yet stay
    // well under 500 ms.
    for (int i = 0; i < 40; ++i) {
        backend.Sleep(0);
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(10));  // at least 250 us each
    EXPECT_LT(took, std::chrono::milliseconds(500));
}

}  // namespace
