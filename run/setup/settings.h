// The player's settings: sound levels, picture, frame pace, key bindings, how many replays to
// keep and online scores, kept in settings.ini.
#pragma once

#include <string>
#include <vector>

#include "platform/bindings.h"

constexpr int VOLUME_STEP = 10;
constexpr int VOLUME_MAX = 100;
// How many kept runs the replay folder holds besides the records.
constexpr int DEFAULT_REPLAYS_KEPT = 100;
constexpr int MAX_REPLAYS_KEPT = 100000;

// Where runs are sent when online scores are on and settings.ini names no server.
extern const char* const DEFAULT_SCORE_SERVER;
// A server address: http:// or https://, then printable characters without spaces, at most this long.
constexpr size_t MAX_SERVER_ADDRESS = 200;
// A player's name as the server takes it: 1 to MAX_PLAYER_NAME_LENGTH of A-Z a-z 0-9 _ - .
constexpr size_t MAX_PLAYER_NAME_LENGTH = 24;
bool IsServerAddress(const std::string& address);
bool IsPlayerNameText(const std::string& name);

enum class Scaling { SHARP, FILL };
enum class FramePace { DESIGNED, DISPLAY };

struct Settings {
    int music_volume = VOLUME_MAX;    // percent, a multiple of VOLUME_STEP
    int effects_volume = VOLUME_MAX;
    bool fullscreen = false;
    Scaling scaling = Scaling::SHARP;
    FramePace pace = FramePace::DESIGNED;
    Bindings bindings = DefaultBindings();
    int replays_kept = DEFAULT_REPLAYS_KEPT;  // 1 ... MAX_REPLAYS_KEPT
    // Nothing leaves the machine until the player turns this on.
    bool online_scores = false;
    std::string score_server = DEFAULT_SCORE_SERVER;
    std::string player_name;  // "" for the login name
    bool ask_before_quit = true;     // Escape during a run asks "QUIT?" first
    bool hitbox_when_slow = false;   // a marker over the ship's hit box while X is held
};

bool operator==(const Settings& a, const Settings& b);
inline bool operator!=(const Settings& a, const Settings& b) { return !(a == b); }

// The file's text: a comment, then one "key = value" line per setting.
std::string FormatSettings(const Settings& settings);
// Reads key = value lines ('#' comments and blank lines skipped). Every line that is understood
// is taken; unknown keys, bad values and bindings that clash are kept at their defaults and each
// named in problems.
Settings ParseSettings(const std::string& text, std::vector<std::string>& problems);

// The settings file's name; the runner places it in the settings folder (beside savedata.dat when
// the game runs from its build folder).
std::string SettingsPath();

// Reads the file at path. A missing file gives the defaults quietly; problems are reported in
// one line on stderr; a file that cannot be read as text at all is moved aside to path.bak.
Settings LoadSettings(const std::string& path);
// Writes the file atomically; false after one line on stderr when it cannot (the game plays on).
bool SaveSettings(const std::string& path, const Settings& settings);
