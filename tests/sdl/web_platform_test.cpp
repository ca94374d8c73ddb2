// The page against the window: the same text pixels from the baked masks, the same scan codes
// from the browser's key names, the same controller layout from a standard gamepad.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "platform/sdl_font.h"
#include "platform/sdl_keymap.h"
#include "platform/baked_font.h"
#include "platform/web_keymap.h"

namespace {

using Snapshot = std::array<uint8_t, KEY_STATE_SIZE>;

// Compares the font loaded from files with the baked masks pixel for pixel. Without the font files
// there is nothing to compare against, so the test is skipped rather than failed.
TEST(WebFont, BakedMasksDrawEveryCharacterExactlyAsTheWindow) {
    GlyphFont window;
    if (!window.Load(FONT_PATHS)) {
        GTEST_SKIP() << "DejaVu Sans Mono is not installed";
    }
    GlyphFont page;
    LoadBakedFont(page);
    // Equal metrics are asserted first. With a different line height or advance, every glyph after
    // the first would land elsewhere and the pixel comparison would only report the shift.
    ASSERT_EQ(page.LineHeight(), window.LineHeight());
    ASSERT_EQ(page.Advance(), window.Advance());
    std::string all;
    // One string of every character from kFirstChar to kLastChar, so a single draw covers each
    // glyph the font holds.
    for (char c = GlyphFont::kFirstChar; c <= GlyphFont::kLastChar; ++c) all += c;
    // Over coloured ground and in two colours, so blending and the masks' edges count too.
    for (uint32_t color : {0xFFFFFFu, 0xFFFF00u}) {
        Framebuffer a, b;
        a.DrawBox(0, 0, 800, 600, 0x202020, true);
        b.DrawBox(0, 0, 800, 600, 0x202020, true);
        window.Draw(a, 3, 5, color, all.c_str());
        page.Draw(b, 3, 5, color, all.c_str());
        // A negative x starts the text left of the frame and y 590 sits near the bottom of the
        // 600-row ground, so the clipping of partly hidden glyphs has to agree too.
        window.Draw(a, -4, 590, color, "HIGH SCORE 120");
        page.Draw(b, -4, 590, color, "HIGH SCORE 120");
        int inked = 0;
        for (int y = 0; y < Framebuffer::kHeight; ++y) {
            for (int x = 0; x < Framebuffer::kWidth; ++x) {
                ASSERT_EQ(a.ColorAt(x, y), b.ColorAt(x, y)) << "at " << x << "," << y;
                inked += a.ColorAt(x, y) != 0x202020;
            }
        }
        // Guards against both fonts drawing nothing, which would make every pixel equal and let
        // the comparison pass without testing anything.
        EXPECT_GT(inked, 1000);
    }
}

TEST(WebKeymap, EveryKeyTheWindowKnowsHasItsBrowserNameAndNoOther) {
    std::set<int> window_codes;
    // ScanCodeOf returns zero for a scancode the window does not map, so only mapped keys enter
    // the set.
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        if (uint8_t code = ScanCodeOf(static_cast<SDL_Scancode>(s))) window_codes.insert(code);
    }
    std::set<int> page_codes;
    for (int i = 0; i < WEB_KEY_COUNT; ++i) {
        // insert reports false in .second when the code is already present, so two browser names
        // on one scan code fail here. Looking the name up must also give back that entry's own
        // code.
        EXPECT_TRUE(page_codes.insert(WEB_KEYS[i].scan).second) << WEB_KEYS[i].code << " repeats a code";
        EXPECT_EQ(WebScanCodeOf(WEB_KEYS[i].code), WEB_KEYS[i].scan);
    }
    // Set equality works both ways: every window key has a browser name, and no browser name
    // yields a code the window never produces.
    EXPECT_EQ(page_codes, window_codes);
}

TEST(WebKeymap, KeysByNameAndWhichTheBrowserKeeps) {
    const struct {
        const char* code;
        uint8_t scan;
        bool browser;
    } cases[] = {
        {"ArrowUp", KEY_UP, false},    {"ArrowDown", KEY_DOWN, false}, {"ArrowLeft", KEY_LEFT, false},
        {"ArrowRight", KEY_RIGHT, false}, {"KeyZ", KEY_Z, false},   {"KeyX", KEY_X, false},
        {"KeyP", KEY_P, false},        {"KeyT", KEY_T, false},         {"Escape", KEY_ESCAPE, false},
        {"KeyA", 0x1E, false},         {"F1", 0x3B, false},            {"Tab", 0x0F, false},
        {"F5", 0x3F, true},            {"F12", 0x58, true},
        {"F11", 0, false},             {"", 0, false},                 {"keyz", 0, false},
    };
    for (const auto& c : cases) {
        // A zero scan means the name is unknown. F11 has no entry, the empty name matches nothing,
        // and lookup is case-sensitive, so the lowercase keyz is refused.
        EXPECT_EQ(WebScanCodeOf(c.code), c.scan) << c.code;
        // BrowserKeepsKey is checked only for names that map; of those, only the F5 and F12 cases
        // expect true.
        if (c.scan != 0) {
            EXPECT_EQ(BrowserKeepsKey(c.scan), c.browser) << c.code;
        }
    }
    EXPECT_EQ(WebScanCodeOf(nullptr), 0);
}

TEST(WebKeymap, StandardGamepadMatchesTheWindowsController) {
    const struct {
        int web_button;
        SDL_GameControllerButton sdl_button;
    } buttons[] = {
        {0, SDL_CONTROLLER_BUTTON_A},         {1, SDL_CONTROLLER_BUTTON_B},
        {8, SDL_CONTROLLER_BUTTON_BACK},      {9, SDL_CONTROLLER_BUTTON_START},
        {12, SDL_CONTROLLER_BUTTON_DPAD_UP},  {13, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
        {14, SDL_CONTROLLER_BUTTON_DPAD_LEFT}, {15, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
        {2, SDL_CONTROLLER_BUTTON_X},         {3, SDL_CONTROLLER_BUTTON_Y},
    };
    for (const auto& b : buttons) {
        Snapshot page{}, window{};
        // The page's pad state is a bitmask of standard button indexes plus the two stick axes.
        // One bit set here must give exactly the snapshot the window gives for its one pressed
        // controller button.
        AddWebPadKeys({1u << b.web_button, 0, 0}, page.data());
        PadState pad{};
        pad.buttons[b.sdl_button] = true;
        AddPadKeys(pad, window.data());
        EXPECT_EQ(page, window) << "button " << b.web_button;
    }
    // The x values step one unit either side of -16384 and cover both extremes, so page and window
    // must put their stick threshold at the same value. 8 by 5 positions give 40 comparisons.
    for (int x : {-32768, -16385, -16384, -16383, 0, 16383, 16384, 32767}) {
        for (int y : {-32768, -16384, 0, 16383, 32767}) {
            Snapshot page{}, window{};
            AddWebPadKeys({0, x, y}, page.data());
            PadState pad{};
            pad.left_x = x;
            pad.left_y = y;
            AddPadKeys(pad, window.data());
            EXPECT_EQ(page, window) << "stick " << x << "," << y;
        }
    }
}

TEST(WebKeymap, EveryStandardButtonAndRebindingMatchesTheWindowsController) {
    const struct {
        int web_button;
        SDL_GameControllerButton sdl_button;
    } buttons[] = {
        {0, SDL_CONTROLLER_BUTTON_A},          {1, SDL_CONTROLLER_BUTTON_B},
        {2, SDL_CONTROLLER_BUTTON_X},          {3, SDL_CONTROLLER_BUTTON_Y},
        {4, SDL_CONTROLLER_BUTTON_LEFTSHOULDER}, {5, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
        {8, SDL_CONTROLLER_BUTTON_BACK},       {9, SDL_CONTROLLER_BUTTON_START},
        {10, SDL_CONTROLLER_BUTTON_LEFTSTICK}, {11, SDL_CONTROLLER_BUTTON_RIGHTSTICK},
        {12, SDL_CONTROLLER_BUTTON_DPAD_UP},   {13, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
        {14, SDL_CONTROLLER_BUTTON_DPAD_LEFT}, {15, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
        {16, SDL_CONTROLLER_BUTTON_GUIDE},
    };
    // Fire on Y, slow on the right shoulder, pause on the left stick's click, back on A.
    Bindings rebound = DefaultBindings();
    rebound.pad[PAD_ACTION_FIRE] = SDL_CONTROLLER_BUTTON_Y;
    rebound.pad[PAD_ACTION_SLOW] = SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
    rebound.pad[PAD_ACTION_PAUSE] = SDL_CONTROLLER_BUTTON_LEFTSTICK;
    rebound.pad[PAD_ACTION_BACK] = SDL_CONTROLLER_BUTTON_A;
    for (const Bindings& bindings : {DefaultBindings(), rebound}) {
        for (const auto& b : buttons) {
            // WindowButtonOf maps a standard gamepad index to the window's controller button.
            EXPECT_EQ(WindowButtonOf(b.web_button), b.sdl_button);
            Snapshot page{}, window{};
            // This overload takes the bindings. Page and window must agree under both the default
            // and the rebound set, so the page cannot rely on a fixed layout.
            AddWebPadKeys({1u << b.web_button, 0, 0}, bindings, page.data());
            PadState pad{};
            pad.buttons[b.sdl_button] = true;
            AddPadKeys(pad, bindings, window.data());
            EXPECT_EQ(page, window) << "button " << b.web_button;
        }
    }
    // The triggers are axes to the window: no button of the page stands for them.
    EXPECT_EQ(WindowButtonOf(6), -1);
    EXPECT_EQ(WindowButtonOf(7), -1);
    EXPECT_EQ(WindowButtonOf(17), -1);
    EXPECT_EQ(WindowButtonOf(-1), -1);
}

}  // namespace
