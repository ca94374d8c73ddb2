// Replays: a run's seed and keys, with digests to check that playback follows the same path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/records/key_script.h"
#include "run/records/run_replay.h"

// Format 1 had no versions in its header and was recorded with the C library's sin, cos and atan2;
// format 2 names the game version and the version of the game's own trigonometry; format 3 (a
// run replay) has format 2's first line, then the run's header and its start snapshot.
constexpr int REPLAY_FORMAT = 2;
constexpr int REPLAY_CHECK_INTERVAL = 60;
extern const char* const REPLAY_FILE;

struct ReplayCheck {
    int64_t pass;
    uint64_t digest;
};

// A practice run's rewind: before pass `pass` the game went back to its state after pass `to`, a
// keyframe of the run's (its start, or every REWIND_KEYFRAME_PASSES passes after it). Passes keep
// counting up through a rewind, so key, check and rewind lines stay in order of pass.
struct ReplayRewind {
    int64_t pass;
    int64_t to;
};
constexpr int64_t REWIND_KEYFRAME_PASSES = 30;

struct Replay {
    int format = REPLAY_FORMAT;
    std::string game_version;  // format 2 on
    int math_version = 0;      // 0: the C library's functions (format 1)
    uint32_t seed = 0;
    KeyScript keys;
    std::vector<ReplayCheck> checks;  // passes increasing
    int64_t passes = -1;             // how many passes the run had; -1 when the file does not say
    RunInfo run;                     // format 3: the run's header and start snapshot
    std::vector<ReplayRewind> rewinds;  // format 5: "# rewind PASS TO", passes increasing
};

// The first line is "# vandrel replay 2 game VERSION math M seed N" (format 1: "# vandrel replay 1
// seed N"); the key lines are a key script; "# check PASS DIGEST" and "# end PASSES" are read too.
// From text, or from the file at path within the key script's limits (errors then name the file).
// A run replay's start snapshot keeps the random stream's whole state on one line of some 7,000
// bytes: replays get longer lines than key scripts.
constexpr size_t MAX_REPLAY_LINE = 16384;
bool ParseReplay(const std::string& text, Replay& replay, std::string& error);
bool ReadReplayFile(const std::string& path, Replay& replay, std::string& error);

// One line saying why the replay's checks may fail on this game, or "" when they should hold.
std::string ReplayWarning(const Replay& replay);

// Room kept in a replay for its header and end line.
constexpr size_t REPLAY_FRAME_BYTES = 256;

// Collects a run while it is played, for writing at exit. It never grows past max_body bytes: a
// run too long for it is kept up to the last pass it holds whole, so that what the game writes
// it can always read back.
class ReplayRecorder {
public:
    explicit ReplayRecorder(size_t max_body = MAX_SCRIPT_BYTES - REPLAY_FRAME_BYTES) : max_body_(max_body) {}
    void RecordKeys(int64_t pass, KeySet keys);
    void RecordCheck(int64_t pass, uint64_t digest);
    // "# rewind PASS TO": before `pass` the game went back to its state after `to`.
    void RecordRewind(int64_t pass, int64_t to);
    std::string Text(uint32_t seed, int64_t passes) const;
    // The key and check lines so far.
    const std::string& Body() const { return body_; }
    // True once a line did not fit: the body then stops short of the passes played.
    bool Full() const { return full_at_ >= 0; }

private:
    void Append(int64_t pass, const std::string& line);

    size_t max_body_;
    int64_t full_at_ = -1;  // the pass of the first line that did not fit
    KeySet last_keys_ = 0;
    std::string body_;
};

// Writes through a temporary file and a rename; false with a one-line reason.
bool WriteReplayFile(const std::string& path, const std::string& text, std::string& error);
