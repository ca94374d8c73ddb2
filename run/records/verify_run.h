// Verifying a run replay from scratch: its session re-played from the seed up to the run, the
// start snapshot compared, then the run re-played with every digest checked.
#pragma once

#include <cstdint>
#include <string>

#include "run/records/run_replay.h"

// How much a verification may play: a session prefix or a run past these is refused unplayed.
struct VerifyLimits {
    int64_t max_session_passes;  // passes from the session's first to the run's start snapshot
    int64_t max_run_passes;      // passes of the run itself
};
// An hour of menus and runs before the run, and the longest stage several times over.
constexpr VerifyLimits DEFAULT_VERIFY_LIMITS = {60 * 60 * 60, 60 * 60 * 30};

// What the server lists: everything computed by playing, nothing taken from the header.
struct RunVerdict {
    bool ok = false;
    std::string reason;  // one line when refused
    int stage = 0;
    int score = 0;
    RunResult result = RUN_LEFT;
    int64_t passes = 0;
    std::string game_version;
    int math_version = 0;
    uint32_t seed = 0;  // the session's, for the daily board
};

// Plays the replay's text in this process (it resets and then changes the game's globals and the
// platform; the caller runs it in a process of its own when the text comes from outside).
RunVerdict VerifyRun(const std::string& text, const VerifyLimits& limits);
