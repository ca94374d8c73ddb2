// Settings applied, the settings screen's and quit question's loops, pause menu and focus loss as keys.
#include "run/screens/frontend.h"

#include <cstring>

#include "platform/key_names.h"
#include "run/screens/frontend_overlays.h"
#include "run/practice/practice.h"
#include "world/practice.h"
#include "run/screens/replay_browser.h"
#include "player/player.h"
#include "world/game_state.h"
#include "world/high_scores.h"
#include "world/stage_table.h"
#include "shell/game.h"
#include "shell/pacing.h"
#include "world/sound.h"
#include "view/draw.h"
#include "view/menu.h"

namespace {

constexpr const char* CONTROLLER_DB = "gamecontrollerdb.txt";
constexpr uint8_t KEY_ENTER = 0x1C;
constexpr int BUTTON_A = 0, BUTTON_B = 1;
constexpr int BUTTON_DPAD_UP = 11, BUTTON_DPAD_DOWN = 12, BUTTON_DPAD_LEFT = 13, BUTTON_DPAD_RIGHT = 14;

// The mark of a session played with the day's seed, under the hint line.
constexpr int DAILY_X = 420;
constexpr int DAILY_Y = 505;
// D on the stage list: a session with today's seed, where the game can reach the score server.
constexpr uint8_t KEY_DAILY = 0x20;
#if VANDREL_ONLINE
constexpr bool DAILY_OFFERED = true;
#else
constexpr bool DAILY_OFFERED = false;
#endif
constexpr int SCREENSHOT_NOTE_MS = 2000;
// W on the stage list: the practice screen.
constexpr uint8_t KEY_PRACTICE = 0x11;

// A stage under way, in any of its states: Escape there asks before it quits.
bool InRun(int state) {
    return state == STATE_PLAY || state == STATE_PAUSE || state == STATE_CLEAR || state == STATE_OVER;
}

// The folder beside the settings file, with a trailing slash, or "" for the working directory.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

Frontend::Frontend(std::unique_ptr<Platform> inner, std::string settings_path, std::string screenshot_folder,
                   int fullscreen)
    : ForwardingPlatform(*inner),
      inner_(std::move(inner)),
      settings_path_(std::move(settings_path)),
      screenshot_folder_(std::move(screenshot_folder)),
      fullscreen_override_(fullscreen) {}

bool Frontend::Init() {
    if (!inner_->Init()) return false;
    device_ = inner_->GetDevice();
    settings_ = LoadSettings(settings_path_);
    if (device_ != nullptr) {
        device_->LoadControllerMappings(FolderOf(settings_path_) + CONTROLLER_DB);
        device_->SetScreenshotFolder(screenshot_folder_);
    }
    Settings start = settings_;
    if (fullscreen_override_ >= 0) start.fullscreen = fullscreen_override_ == 1;
    Apply(start);
    return true;
}

void Frontend::Shutdown() {
    if (device_ != nullptr && fullscreen_override_ < 0 && device_->Fullscreen() != settings_.fullscreen) {
        settings_.fullscreen = !settings_.fullscreen;
        SaveSettings(settings_path_, settings_);
    }
    device_ = nullptr;
    inner_->Shutdown();
}

void Frontend::Apply(const Settings& settings) {
    if (device_ == nullptr) return;
    device_->SetVolumes(settings.music_volume, settings.effects_volume);
    device_->SetFullscreen(settings.fullscreen);
    device_->SetFillScaling(settings.scaling == Scaling::FILL);
    device_->SetBindings(settings.bindings);
    // A display pace chosen on a 60 Hz screen is not used on another one; the file keeps it.
    const bool display = settings.pace == FramePace::DISPLAY && DisplayPaceOffered(device_->RefreshRate());
    SetDisplayPace(device_->SetVsync(display) && display);
}

int Frontend::ProcessMessage() {
    if (inner_->ProcessMessage() != 0) return -1;
    if (frame_state_ != STATE_PAUSE && game_state == STATE_PAUSE) pause_menu_.Reset();
    if (frame_state_ == STATE_MENU && game_state == STATE_PLAY) best_before_run_ = high_scores[stage_index];
    frame_state_ = game_state;
    if (device_ == nullptr) return 0;
    const bool can_open = frame_state_ == STATE_MENU || frame_state_ == STATE_PAUSE;
    uint8_t code = 0;
    while (device_->TakeKeyPress(code)) {
        if (code == KEY_SETTINGS && can_open) settings_wanted_ = true;
        if (code == KEY_REPLAYS && frame_state_ == STATE_MENU) replays_wanted_ = true;
        if (code == KEY_DAILY && frame_state_ == STATE_MENU) daily_wanted_ = true;
        if (code == KEY_PRACTICE && frame_state_ == STATE_MENU) practice_wanted_ = true;
        if (code == KEY_ESCAPE && InRun(frame_state_) && settings_.ask_before_quit) quit_asked_ = true;
    }
    int button = 0;
    while (device_->TakeButtonPress(button)) {
    }
    Tap tap;
    while (device_->TakeTap(tap)) HandleTap(tap);
    // A finger steers only the game in play, not a replay shown through its frames.
    if (watching_) {
        device_->SetTouchScreen(TouchScreen::WHOLE);
    } else if (frame_state_ == STATE_PLAY) {
        device_->SetTouchScreen(TouchScreen::STEERING);
    } else {
        device_->SetTouchScreen(InRun(frame_state_) ? TouchScreen::FIELD : TouchScreen::WHOLE);
    }
    // The pause comes as the game's own P in the next pass, so the replay holds it too.
    if (device_->TakeFocusLost() && frame_state_ == STATE_PLAY) pause_wanted_ = true;
    if (device_->TakeScreenshotSaved()) {
        screenshot_shown_ = true;
        screenshot_shown_at_ = inner_->Clock();
    }
    if (settings_wanted_ && can_open && !quit_asked_) {
        settings_wanted_ = false;
        if (RunSettingsScreen() != 0) return -1;
    }
    settings_wanted_ = false;
    // Escape here or in the settings screen opened from the pause menu.
    if (quit_asked_) {
        quit_asked_ = false;
        if (AskToQuit() != 0) return -1;
    }
    return 0;
}

void Frontend::ReadKeyState(uint8_t keys[KEY_STATE_SIZE]) {
    inner_->ReadKeyState(keys);
    // During a run Escape only asks (ProcessMessage); a yes comes back as quit_from_screen_.
    if (device_ != nullptr && settings_.ask_before_quit && InRun(frame_state_)) keys[KEY_ESCAPE] = 0;
    if (pause_wanted_) {
        pause_wanted_ = false;
        if (!actions_.Busy() && frame_state_ == STATE_PLAY) keys[KEY_P] = 1;
    }
    if (quit_from_screen_) {
        // Escape in the settings screen keeps its meaning: the game quits as from anywhere.
        keys[KEY_ESCAPE] = 1;
        quit_from_screen_ = false;
    }
    if (!actions_.Busy() && frame_state_ == STATE_PAUSE) {
        auto pressed = [&](uint8_t key) { return keys[key] != 0 && previous_keys_[key] == 0; };
        Do(pause_menu_.Step(pressed(KEY_UP), pressed(KEY_DOWN), pressed(KEY_Z)));
    }
    actions_.Apply(keys);
    std::memcpy(previous_keys_, keys, KEY_STATE_SIZE);
}

void Frontend::Do(PauseAction action) {
    switch (action) {
        case PauseAction::RESUME: actions_.Ask(GameAction::RESUME); break;
        case PauseAction::BACK_TO_MENU: actions_.Ask(GameAction::BACK_TO_MENU); break;
        case PauseAction::RESTART: actions_.Ask(GameAction::RESTART_STAGE); break;
        case PauseAction::SETTINGS: settings_wanted_ = true; break;
        case PauseAction::NONE: break;
    }
}

void Frontend::HandleTap(const Tap& tap) {
    // An action under way finishes first; a tap meanwhile is dropped, as the player sees nothing
    // happen yet and taps again if it mattered.
    if (actions_.Busy() || watching_) return;
    if (tap.back) {
        // The corner button pauses the game in play and goes on from the pause menu.
        if (frame_state_ == STATE_PLAY) pause_wanted_ = true;
        if (frame_state_ == STATE_PAUSE) actions_.Ask(GameAction::RESUME);
        return;
    }
    switch (frame_state_) {
        case STATE_MENU: {
            const MenuHint hint = MenuHintAt(tap.x, tap.y, KeyName(settings_.bindings.keys[ACTION_FIRE]), DAILY_OFFERED);
            if (hint == MenuHint::SETTINGS) settings_wanted_ = true;
            if (hint == MenuHint::REPLAYS) replays_wanted_ = true;
            if (hint == MenuHint::DAILY) daily_wanted_ = true;
            const int line = MenuLineAt(tap.x, tap.y);
            if (line >= 0) actions_.AskMenuLine((line - menu_cursor + MENU_ENTRIES) % MENU_ENTRIES);
            break;
        }
        case STATE_PAUSE: Do(pause_menu_.ChooseAt(tap.x, tap.y)); break;
        // Under GAME OVER and GAME CLEAR: back to the list, as Z there.
        case STATE_CLEAR:
        case STATE_OVER: actions_.Ask(GameAction::BACK_TO_MENU); break;
        default: break;
    }
}

void Frontend::Present() {
    // The state the pass began in: its frame drew the picture, with its banner.
    const int state = frame_state_;
    if (state == STATE_PAUSE && !watching_) pause_menu_.Draw(*inner_);
    if (device_ != nullptr && !watching_) {
        if (state == STATE_CLEAR || state == STATE_OVER) {
            DrawRunEnd(*inner_, !practice_ && high_scores[stage_index] > best_before_run_);
        }
        if (practice_ && InRun(state)) DrawPracticeMark(*inner_, AssistTitle(assists_));
        // Counted as they come, and still listed over GAME CLEAR when the run ends.
        if (practice_ && practice_invincible && InRun(state)) {
            DrawPracticeHits(*inner_, HitsByWave(stage_index));
        }
        // The keys this pass read: the game's own slow key, whatever key the player bound to it.
        const bool slow = settings_.hitbox_when_slow && previous_keys_[KEY_X] != 0;
        if (state == STATE_PLAY && (slow || (practice_ && assists_.hitbox))) {
            DrawHitboxMarker(*inner_, player_x, player_y);
        }
        if (state == STATE_MENU) {
            DrawMenuHints(*inner_, KeyName(settings_.bindings.keys[ACTION_FIRE]), DAILY_OFFERED);
            DrawPracticeHint(*inner_);
        }
        if (!daily_.empty()) inner_->DrawText(DAILY_X, DAILY_Y, DAILY_COLOR, ("DAILY " + daily_).c_str());
        if (screenshot_shown_ && ClockDiff(inner_->Clock(), screenshot_shown_at_) < SCREENSHOT_NOTE_MS) {
            DrawScreenshotNote(*inner_);
        } else {
            screenshot_shown_ = false;
        }
    }
    inner_->Present();
}

bool Frontend::ScreenKeyIs(uint8_t code, KeyAction action, uint8_t fixed) const {
    return code == fixed || code == settings_.bindings.keys[action];
}

void Frontend::AfterChange(ScreenResult result) {
    if (result == ScreenResult::CLOSED) {
        screen_open_ = false;
        return;
    }
    if (result != ScreenResult::CHANGED) return;
    settings_ = screen_.settings();
    Apply(settings_);
    SaveSettings(settings_path_, settings_);
    if (screen_.EffectsChanged()) inner_->PlaySound(sound_handles[SOUND_KILL]);
}

void Frontend::HandleScreenKey(uint8_t code) {
    if (screen_.CapturingKey() || screen_.CapturingButton()) {
        if (code == KEY_ESCAPE) {
            screen_.CancelCapture();
        } else {
            AfterChange(screen_.CaptureKey(code));
        }
        return;
    }
    if (code == KEY_ESCAPE) {
        // Escape keeps its meaning here: quit, asking first when opened during a run.
        if (settings_.ask_before_quit && InRun(frame_state_)) {
            quit_asked_ = true;
        } else {
            quit_from_screen_ = true;
        }
        screen_open_ = false;
    } else if (ScreenKeyIs(code, ACTION_UP, KEY_UP)) {
        AfterChange(screen_.Handle(ScreenInput::UP));
    } else if (ScreenKeyIs(code, ACTION_DOWN, KEY_DOWN)) {
        AfterChange(screen_.Handle(ScreenInput::DOWN));
    } else if (ScreenKeyIs(code, ACTION_LEFT, KEY_LEFT)) {
        AfterChange(screen_.Handle(ScreenInput::LEFT));
    } else if (ScreenKeyIs(code, ACTION_RIGHT, KEY_RIGHT)) {
        AfterChange(screen_.Handle(ScreenInput::RIGHT));
    } else if (ScreenKeyIs(code, ACTION_FIRE, KEY_Z) || code == KEY_ENTER) {
        AfterChange(screen_.Handle(ScreenInput::ENTER));
    } else if (ScreenKeyIs(code, ACTION_SLOW, KEY_X) || code == KEY_SETTINGS) {
        AfterChange(screen_.Handle(ScreenInput::CLOSE));
    }
}

void Frontend::HandleScreenButton(int button) {
    if (screen_.CapturingButton()) {
        AfterChange(screen_.CaptureButton(button));
        return;
    }
    if (screen_.CapturingKey()) return;
    switch (button) {
        case BUTTON_DPAD_UP: AfterChange(screen_.Handle(ScreenInput::UP)); break;
        case BUTTON_DPAD_DOWN: AfterChange(screen_.Handle(ScreenInput::DOWN)); break;
        case BUTTON_DPAD_LEFT: AfterChange(screen_.Handle(ScreenInput::LEFT)); break;
        case BUTTON_DPAD_RIGHT: AfterChange(screen_.Handle(ScreenInput::RIGHT)); break;
        case BUTTON_A: AfterChange(screen_.Handle(ScreenInput::ENTER)); break;
        case BUTTON_B: AfterChange(screen_.Handle(ScreenInput::CLOSE)); break;
        default: break;
    }
}

int Frontend::AskToQuit() {
    uint8_t ignored[KEY_STATE_SIZE];
    bool answered = false;
    device_->SetTouchScreen(TouchScreen::FIELD);
    while (!answered) {
        const int start = inner_->Clock();
        // Closing the window never asks: the game ends as from anywhere.
        if (inner_->ProcessMessage() != 0) return -1;
        inner_->ReadKeyState(ignored);
        uint8_t code = 0;
        // A touch screen answers with the corner button: no, the run goes on.
        Tap tap;
        while (!answered && device_->TakeTap(tap)) answered = tap.back;
        while (!answered && device_->TakeKeyPress(code)) {
            if (code == KEY_Z || code == KEY_ENTER) {
                quit_from_screen_ = true;
                answered = true;
            } else if (code == KEY_X || code == KEY_ESCAPE) {
                answered = true;
            }
        }
        int button = 0;
        while (!answered && device_->TakeButtonPress(button)) {
            quit_from_screen_ = button == BUTTON_A;
            answered = button == BUTTON_A || button == BUTTON_B;
        }
        // The picture last shown is still in the back buffer: the question goes over it.
        DrawQuitQuestion(*inner_);
        inner_->Present();
        while (ClockDiff(inner_->Clock(), start) < FRAME_MS) inner_->Sleep(1);
    }
    // Keys still held as the question closes count as held from here on, not as fresh presses.
    inner_->ReadKeyState(previous_keys_);
    return 0;
}

int Frontend::RunSettingsScreen() {
    // F11 may have changed the window since the settings were last applied.
    settings_.fullscreen = device_->Fullscreen();
    screen_.Open(settings_, device_->RefreshRate());
    screen_open_ = true;
    device_->SetTouchScreen(TouchScreen::WHOLE);
    uint8_t ignored[KEY_STATE_SIZE];
    while (screen_open_) {
        const int start = inner_->Clock();
        if (inner_->ProcessMessage() != 0) return -1;
        // Reading the snapshot here drops the screen's own key presses, which the game must not see.
        inner_->ReadKeyState(ignored);
        uint8_t code = 0;
        while (screen_open_ && device_->TakeKeyPress(code)) HandleScreenKey(code);
        int button = 0;
        while (screen_open_ && device_->TakeButtonPress(button)) HandleScreenButton(button);
        Tap tap;
        while (screen_open_ && device_->TakeTap(tap)) {
            if (tap.back && (screen_.CapturingKey() || screen_.CapturingButton())) {
                screen_.CancelCapture();
            } else {
                AfterChange(tap.back ? screen_.Handle(ScreenInput::CLOSE) : screen_.Tap(tap.x, tap.y));
            }
        }
        inner_->ClearScreen();
        screen_.Draw(*inner_);
        inner_->Present();
        while (ClockDiff(inner_->Clock(), start) < FRAME_MS) inner_->Sleep(1);
    }
    // Keys still held as the screen closes count as held from here on, not as fresh presses.
    inner_->ReadKeyState(previous_keys_);
    return 0;
}
