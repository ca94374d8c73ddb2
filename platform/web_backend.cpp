// The browser backend: everything but the drawing itself is forwarded to the page's JavaScript.
#include "platform/web_backend.h"

#include <cmath>
#include <vector>

#include "platform/baked_font.h"
#include "platform/web_js.h"
#include "platform/web_keymap.h"
#include "platform/web_screen.h"

void OpenPage() {
    std::vector<const char*> codes;
    std::vector<uint8_t> scans;
    uint8_t prevent[KEY_STATE_SIZE] = {};
    for (int i = 0; i < WEB_KEY_COUNT; ++i) {
        codes.push_back(WEB_KEYS[i].code);
        scans.push_back(WEB_KEYS[i].scan);
        prevent[WEB_KEYS[i].scan] = BrowserKeepsKey(WEB_KEYS[i].scan) ? 0 : 1;
    }
    web_open(codes.data(), scans.data(), WEB_KEY_COUNT, prevent);
}

bool WebBackend::Init() {
    OpenPage();
    screen_.Clear();
    LoadBakedFont(font_);
    return true;
}

// A hidden tab stops the game until it shows again. A replay the player opened ends the session
// as closing the window would, so that the page can show it.
int WebBackend::ProcessMessage() {
    while (web_hidden() != 0) {
        web_wait_visible();
    }
    return web_replay_waiting() != 0 ? -1 : 0;
}

int WebBackend::Clock() {
    const double now = std::floor(web_now());
    return static_cast<int>(static_cast<uint64_t>(now) & CLOCK_MASK);
}

void WebBackend::Sleep(int ms) { web_wait(ms > 0 ? ms : 0); }

void WebBackend::ReadKeyState(uint8_t keys[KEY_STATE_SIZE]) { device_.Read(keys); }

void WebBackend::Present() {
    ShowOnPage(screen_);
    if (device_.Vsync()) web_wait_frame();
}

int WebBackend::LoadSound(const char* path, int buffers) { return web_load_sound(path, buffers); }

void WebBackend::PlaySound(int handle) { web_play_sound(handle); }

void WebBackend::StopSound(int handle) { web_stop_sound(handle); }
