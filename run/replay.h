// Replays: a run's seed and keys, with digests to check that playback follows the same path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/key_script.h"
#include "run/run_replay.h"

constexpr int REPLAY_FORMAT = 1;
constexpr int REPLAY_CHECK_INTERVAL = 60;
extern const char* const REPLAY_FILE;

struct ReplayCheck {
    int64_t pass;
    uint64_t digest;
};

struct Replay {
    uint32_t seed = 0;
    KeyScript keys;
    std::vector<ReplayCheck> checks;  // passes increasing
    int64_t passes = -1;             // how many passes the run had; -1 when the file does not say
    int format = REPLAY_FORMAT;
    RunInfo run;                     // for run replays: its header and start snapshot
};

// The key lines are a key script; "# check PASS DIGEST" and "# end PASSES" are read too.
bool ParseReplay(const std::string& text, Replay& replay, std::string& error);

// Collects a run while it is played, for writing at exit.
class ReplayRecorder {
public:
    void RecordKeys(int64_t pass, KeySet keys);
    void RecordCheck(int64_t pass, uint64_t digest);
    std::string Text(uint32_t seed, int64_t passes) const;
    // The key and check lines so far.
    const std::string& Body() const { return body_; }

private:
    KeySet last_keys_ = 0;
    std::string body_;
};

// Writes through a temporary file and a rename; false with a one-line reason.
bool WriteReplayFile(const std::string& path, const std::string& text, std::string& error);
