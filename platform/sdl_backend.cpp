// The SDL2 platform: start-up and shutdown, the message pump, the clock, and forwarding of
// drawing, keys and sound to their parts.
#include "platform/sdl_backend.h"

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#include "core/stop_signal.h"
#include "core/text_file.h"
#include "platform/baked_font.h"
#include "platform/sdl_keymap.h"
#include "platform/monotonic_ms.h"
#include "platform/sdl_display_loss.h"
#include "platform/sdl_driver_rules.h"
#include "platform/sdl_memory.h"
#include "platform/sdl_screenshot.h"

namespace {
// gamecontrollerdb.txt: SDL's own collection is some 2,000 mappings in under 700 KiB.
constexpr size_t MAX_MAPPING_BYTES = size_t(1) << 20;
constexpr size_t MAX_MAPPINGS = 4000;

ClockReading ReadMonotonicClock() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return {static_cast<int64_t>(now.tv_sec), static_cast<int64_t>(now.tv_nsec)};
}

constexpr const char* kTitle = "Vandrel Ver.200";

// Sleep(0) is the frame wait's poll: short enough to hit the 17 ms mark, long enough to idle.
constexpr std::chrono::microseconds kPollInterval{250};

constexpr int kStopCheckMs = 100;

bool IsFullscreenKey(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    if (code == SDL_SCANCODE_F11) {
        return true;
    }
    return (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0;
}

}  // namespace

bool SdlBackend::Init() {
    Shutdown();
    if (Start()) {
        return true;
    }
    // Drawing on a backend that failed to start stays harmless.
    screen_.Target(nullptr, 0);
    return false;
}

bool SdlBackend::Start() {
    const char* chosen_driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);  // SDL_VIDEODRIVER or a hint
    const bool driver_chosen = chosen_driver != nullptr && *chosen_driver != '\0';
    // Desktops find the window's desktop entry and icon by its class; a value set outside stays.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", VANDREL_APP_ID, 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", VANDREL_APP_ID, 0);
    UseSdlMemoryFunctions();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "vandrel: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    // Without X11 or Wayland SDL quietly picks its offscreen driver and the game would run unseen.
    if (!IsVisibleVideoDriver(SDL_GetCurrentVideoDriver(), driver_chosen)) {
        std::fprintf(stderr, "vandrel: no display (set DISPLAY or WAYLAND_DISPLAY)\n");
        SDL_Quit();
        return false;
    }
    WatchDisplayConnection();
    started_ = true;
    if (!window_.Open(kTitle)) {
        Shutdown();
        return false;
    }
    quit_ = false;
    minimized_ = false;
    focused_ = true;
    focus_lost_ = false;
    screenshot_saved_ = false;
    window_.LendTexture(screen_);
    screen_.Clear();
    LoadBakedFont(font_);
    return true;
}

// Controllers and sound are extras: the game runs on without them. They wait for the first sound
// loaded, which the game asks for once its first frame is on screen.
void SdlBackend::StartExtras() {
    if (started_) {
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    sound_.Open();
}

void SdlBackend::Shutdown() {
    if (!started_) {
        return;
    }
    sound_.Close();
    extras_started_ = false;
    input_.Close();
    font_.Unload();
    window_.Close();
    SDL_Quit();
    started_ = false;
}

void SdlBackend::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID != window_.Id()) {
                break;
            }
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    quit_ = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimized_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    minimized_ = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focused_ = false;
                    focus_lost_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focused_ = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            if (IsFullscreenKey(event.key)) {
                if (event.key.repeat == 0) {
                    window_.ToggleFullscreen();
                }
            } else if (event.key.keysym.scancode == SDL_SCANCODE_F12) {
                // Between frames the back buffer holds the picture last shown.
                if (event.key.repeat == 0) {
                    screenshot_saved_ = !SaveScreenshot(screen_, screenshot_folder_).empty() || screenshot_saved_;
                }
            } else {
                input_.HandleEvent(event);
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
            input_.HandleEvent(event);
            break;
        default:
            break;
    }
}

int SdlBackend::ProcessMessage() {
    if (!started_) {
        return -1;
    }
    SDL_Event event;
    while (!quit_ && SDL_PollEvent(&event)) {
        HandleEvent(event);
    }
    // A minimised or background window stops the game: wait here without spinning, yet look up
    // now and then for a signal asking the game to stop.
    while (!quit_ && !Active() && StopSignal() == 0) {
        if (SDL_WaitEventTimeout(&event, kStopCheckMs) != 0) {
            HandleEvent(event);
        }
    }
    if (StopSignal() != 0) {
        quit_ = true;
    }
    return quit_ ? -1 : 0;
}

// Milliseconds of the monotonic clock from the first call. Not SDL_GetTicks64, whose milliseconds
// are not all one long (monotonic_ms.h): the frame that spans a long one ends a millisecond late.
int SdlBackend::Clock() {
    static const ClockReading origin = ReadMonotonicClock();
    return ElapsedMilliseconds(origin, ReadMonotonicClock());
}

void SdlBackend::Sleep(int ms) {
    if (ms > 0) {
        SDL_Delay(static_cast<Uint32>(ms));
    } else {
        std::this_thread::sleep_for(kPollInterval);
    }
}

void SdlBackend::ReadKeyState(uint8_t keys[KEY_STATE_SIZE]) { input_.Read(keys); }

bool SdlBackend::KeyHeld(uint8_t code) {
    uint8_t held[KEY_STATE_SIZE] = {};
    int size = 0;
    const Uint8* state = SDL_GetKeyboardState(&size);
    AddKeyboardKeys(state, size, held);
    return held[code] != 0;
}

void SdlBackend::ClearScreen() { screen_.Clear(); }

void SdlBackend::DrawBox(int x1, int y1, int x2, int y2, uint32_t color, bool fill) {
    screen_.DrawBox(x1, y1, x2, y2, color, fill);
}

void SdlBackend::DrawLine(int x1, int y1, int x2, int y2, uint32_t color) {
    screen_.DrawLine(x1, y1, x2, y2, color);
}

void SdlBackend::DrawText(int x, int y, uint32_t color, const char* text) { font_.Draw(screen_, x, y, color, text); }

void SdlBackend::Present() { window_.Present(screen_); }

int SdlBackend::LoadSound(const char* path, int buffers) {
    if (!extras_started_) {
        extras_started_ = true;
        StartExtras();
    }
    return sound_.Load(path, buffers);
}

void SdlBackend::PlaySound(int handle) { sound_.Play(handle); }

void SdlBackend::StopSound(int handle) { sound_.Stop(handle); }

void SdlBackend::SetVolumes(int music_percent, int effects_percent) { sound_.SetVolumes(music_percent, effects_percent); }

bool SdlBackend::LoadControllerMappings(const std::string& path) {
    // Read like savedata.dat: a regular file only (a FIFO would block start-up), never more than
    // MAX_MAPPING_BYTES, and at most MAX_MAPPINGS lines handed to SDL, whose cost grows with the
    // square of their number.
    std::string text, why;
    bool too_large = false;
    if (!ReadFileText(path, MAX_MAPPING_BYTES, text, too_large, why)) {
        if (errno == ENOENT) return true;
        std::fprintf(stderr, "vandrel: cannot read %s (%s)\n", path.c_str(), why.c_str());
        return false;
    }
    if (too_large) {
        std::fprintf(stderr, "vandrel: %s is larger than %zu KiB; its mappings are not loaded\n", path.c_str(),
                     MAX_MAPPING_BYTES >> 10);
        return false;
    }
    size_t mappings = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        if (end > pos && text[pos] != '#' && ++mappings > MAX_MAPPINGS) {
            std::fprintf(stderr, "vandrel: %s holds more than %zu mappings; only the first are loaded\n",
                         path.c_str(), MAX_MAPPINGS);
            text.resize(pos);
            break;
        }
        pos = end + 1;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    if (stream == nullptr || SDL_GameControllerAddMappingsFromRW(stream, 1) < 0) {
        std::fprintf(stderr, "vandrel: %s: %s\n", path.c_str(), SDL_GetError());
        return false;
    }
    return true;
}
