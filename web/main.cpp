// The page's program: the game on the browser backend, and a restart screen after each quit.
#include <unistd.h>

#include <memory>

#include "platform/framebuffer.h"
#include "platform/glyph_font.h"
#include "platform/web_backend.h"
#include "platform/baked_font.h"
#include "platform/web_js.h"
#include "platform/web_screen.h"
#include "run/reset_globals.h"
#include "run/runner.h"

namespace {

// The browser's storage holds the home folder, so the records, settings and kept replays that
// the game writes there or in the working directory outlive the page.
constexpr const char* kDataDir = "/home/web_user";

void ShowRestartScreen() {
    Framebuffer screen;
    GlyphFont font;
    LoadBakedFont(font);
    font.Draw(screen, 288, 292, 0xFFFFFF, "press any key to start again");
    ShowOnPage(screen);
}

}  // namespace

int main() {
    OpenPage();
    web_mount_storage(kDataDir);
    chdir(kDataDir);
    // Every per-user file in the stored folder, whatever $HOME says.
    const char* const argv[] = {"vandrel", "--data-dir", kDataDir, nullptr};
    for (;;) {
        RunVandrel(3, argv, [] { return std::make_unique<WebBackend>(); });
        ResetGameGlobals();
        ShowRestartScreen();
        web_wait_key();
    }
}
