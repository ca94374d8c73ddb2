// The windowed game's outer layer: the player's settings, the settings screen, the pause menu, the
// quit question, the pause on focus loss and the lines drawn over the game, wrapped around the
// real backend. What it asks of the game is a named
// action (run/screens/game_actions.h) that arrives as the game's own keys, so replays play it back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/forwarding.h"
#include "run/screens/game_actions.h"
#include "run/records/practice_assists.h"
#include "run/setup/settings.h"
#include "view/pause_menu.h"
#include "run/screens/settings_screen.h"

class Frontend : public ForwardingPlatform {
public:
    // fullscreen: 1 or 0 to override the settings file for this run, -1 to follow it.
    // gamecontrollerdb.txt is read beside the settings file; F12 saves into screenshot_folder.
    Frontend(std::unique_ptr<Platform> inner, std::string settings_path, std::string screenshot_folder,
             int fullscreen);

    // Opens the backend, then loads settings.ini and gamecontrollerdb.txt and applies them.
    bool Init() override;
    // Keeps a fullscreen choice made with F11 for the next run.
    void Shutdown() override;
    // Opens the settings screen when the settings key was pressed in the menu or the pause menu,
    // or the pause menu chose it; no pass runs until it closes.
    int ProcessMessage() override;
    // The backend's keys, plus what the pause menu chose, as game keys.
    void ReadKeyState(uint8_t keys[KEY_STATE_SIZE]) override;
    // Adds the pause menu under "PAUSE", the lines under a finished run, the practice mark, the
    // screenshot note and the hint line in the stage list's panel.
    void Present() override;

    Device* GetDevice() override { return device_; }

    const Settings& settings() const { return settings_; }
    // True once after R was pressed on the stage-select menu.
    // D on the stage list asks for a session with today's seed from the score server.
    bool TakeDailyWanted() {
        const bool wanted = daily_wanted_;
        daily_wanted_ = false;
        return wanted;
    }
    // Marks the panel DAILY for a session played with the day's seed.
    void MarkDaily(const std::string& day) { daily_ = day; }
    bool TakeReplaysWanted() {
        const bool wanted = replays_wanted_;
        replays_wanted_ = false;
        return wanted;
    }
    // A run taken over from a replay is under way: marked in the panel, never a best score.
    void SetPractice(bool practice) { practice_ = practice; }
    // W on the stage list asks for the practice screen.
    bool TakePracticeWanted() {
        const bool wanted = practice_wanted_;
        practice_wanted_ = false;
        return wanted;
    }
    // The assists of a practice run begun from the stage list: named in the panel, the hit box
    // drawn, and the hits counted by invincibility listed when the run ends.
    void SetPracticeAssists(const PracticeAssists& assists) { assists_ = assists; }
    // Backspace is held: a practice run goes back while it is.
    bool RewindHeld() { return device_ != nullptr && device_->KeyHeld(KEY_REWIND); }
    static constexpr uint8_t KEY_REWIND = 0x0E;  // Backspace
    // A replay is being watched through the game's own frames: nothing of the front end is added.
    void SetWatching(bool watching) { watching_ = watching; }
    // A named action (RESTART STAGE, ...) still has passes to go.
    bool ActionUnderWay() const { return actions_.Busy(); }
    // The window without the settings and pause layers, for the replay screens' own keys.
    Platform& window() { return *inner_; }

private:
    void Apply(const Settings& settings);
    // The screen's own loop; -1 when the window closed meanwhile.
    int RunSettingsScreen();
    void HandleScreenKey(uint8_t code);
    void HandleScreenButton(int button);
    void AfterChange(ScreenResult result);
    // A tap on the screen shown between passes, or the corner button.
    void HandleTap(const Tap& tap);
    // What the pause menu chose, by key or by tap.
    void Do(PauseAction action);
    bool ScreenKeyIs(uint8_t code, KeyAction action, uint8_t fixed) const;
    // "QUIT?" over the standing game until Z or X; -1 when the window closed meanwhile.
    int AskToQuit();

    std::unique_ptr<Platform> inner_;
    Device* device_ = nullptr;
    std::string settings_path_;
    std::string screenshot_folder_;
    int fullscreen_override_;
    Settings settings_;

    int frame_state_ = -1;  // the game state that began the current pass
    bool settings_wanted_ = false;
    bool replays_wanted_ = false;
    bool daily_wanted_ = false;
    bool practice_wanted_ = false;
    PracticeAssists assists_;
    std::string daily_;  // the day of a daily session's seed, "" for any other session
    bool screen_open_ = false;
    bool quit_from_screen_ = false;
    bool quit_asked_ = false;       // Escape pressed during a run: the question opens between passes
    bool pause_wanted_ = false;     // the window lost the focus during play
    bool practice_ = false;
    bool watching_ = false;
    int best_before_run_ = 0;       // the stage's best score as the run began
    int screenshot_shown_at_ = 0;   // the clock when F12 last saved a picture
    bool screenshot_shown_ = false;
    SettingsScreen screen_;
    PauseMenu pause_menu_;
    uint8_t previous_keys_[KEY_STATE_SIZE] = {};
    // What the pause menu asked of the game, on its way as keys.
    GameActions actions_;
};
