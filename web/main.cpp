// The page's program: the game on the browser backend, a restart screen after each quit, and the
// replays the player opens in the page.
#include <unistd.h>

#include <memory>

#include "platform/framebuffer.h"
#include "platform/glyph_font.h"
#include "platform/device.h"
#include "platform/web_backend.h"
#include "platform/baked_font.h"
#include "platform/web_js.h"
#include "platform/web_screen.h"
#include "shell/state.h"
#include "run/program/runner.h"
#include "shell/game.h"
#include "shell/pacing.h"

namespace {

// The browser's storage holds the home folder, so the records, settings and kept replays that
// the game writes there or in the working directory outlive the page.
constexpr const char* kDataDir = "/home/web_user";
// The runner's status for a file that is not a replay; a desync is 1.
constexpr int kRefused = 2;
constexpr int kReplayPathSize = 256;

void ShowRestartScreen() {
    Framebuffer screen;
    GlyphFont font;
    LoadBakedFont(font);
    font.Draw(screen, 288, 292, 0xFFFFFF, "press any key to start again");
    ShowOnPage(screen);
}

WindowFactory PageFactory() {
    return [] { return std::make_unique<WebBackend>(); };
}

}  // namespace

int main() {
    // A throttled browser's timers end late: the page makes the time up in the next frames.
    SetPaceCatchUp(CATCH_UP_FRAMES);
    OpenPage();
    web_mount_storage(kDataDir);
    chdir(kDataDir);
    for (;;) {
        char replay[kReplayPathSize];
        if (web_take_replay(replay, kReplayPathSize) != 0) {
            // Watched in the window's viewer; Escape there goes back to the game, not to the
            // restart screen.
            web_silence();
            const char* const argv[] = {"vandrel", "--data-dir", kDataDir, "--replay", replay, nullptr};
            const int status = RunVandrel(5, argv, PageFactory());
            web_replay_shown(status == kRefused ? 1 : 0, status == 0 ? 1 : 0, score);
            ResetGameGlobals();
            web_forget_keys();
            continue;
        }
        // Every per-user file in the stored folder, whatever $HOME says.
        const char* const argv[] = {"vandrel", "--data-dir", kDataDir, nullptr};
        RunVandrel(3, argv, PageFactory());
        ResetGameGlobals();
        // A replay opened during the game ended it: show the replay, no restart screen.
        if (web_replay_waiting() != 0) continue;
        web_silence();
        // The restart screen is no run: the whole picture, and a touch starts the game.
        web_touch_screen(static_cast<int>(TouchScreen::WHOLE));
        ShowRestartScreen();
        web_wait_start();
    }
}
