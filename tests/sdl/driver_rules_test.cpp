// The no-display rule and the recognition of software GL, as tables.
#include "platform/sdl_driver_rules.h"

#include <gtest/gtest.h>

namespace {

// The table pairs each video driver name with whether it counts as a display. A user's choice
// through SDL_VIDEODRIVER makes even offscreen or dummy count. Without a choice, only x11, wayland
// and KMSDRM count, and a null name counts as none.
TEST(DriverRules, OnlyDriversThatShowAWindowCountAsADisplay) {
    const struct {
        const char* driver;
        bool chosen_by_user;
        bool visible;
    } cases[] = {
        {"x11", false, true},
        {"wayland", false, true},
        {"KMSDRM", false, true},
        {"offscreen", false, false},  // SDL's silent fallback without X11 or Wayland
        {"dummy", false, false},
        {"offscreen", true, true},    // asked for by SDL_VIDEODRIVER: the user knows
        {"dummy", true, true},
        {nullptr, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsVisibleVideoDriver(c.driver, c.chosen_by_user), c.visible)
            << (c.driver ? c.driver : "(none)") << " chosen " << c.chosen_by_user;
    }
}

// Both llvmpipe and the AMD string contain "LLVM", so the rule has to tell them apart by more than
// that word. A virgl string that names an Intel GPU is not software, and empty or null strings are
// not software either.
TEST(DriverRules, SoftwareGlIsToldFromRealGpus) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"GDI Generic", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6700 XT (navi22, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"virgl (Mesa Intel(R) Xe Graphics)", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSoftwareGlRenderer(c.renderer), c.software) << (c.renderer ? c.renderer : "(null)");
    }
}

}  // namespace
