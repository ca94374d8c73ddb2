// Rewinding a practice run: its keyframes over the last ten seconds, kept while it is played and
// while its replay plays back, and going back to one of them.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "run/records/replay.h"

// How far back the rewind reaches: ten seconds of passes, a keyframe every half second.
constexpr int64_t REWIND_SPAN_PASSES = 600;
constexpr size_t REWIND_KEYFRAMES = REWIND_SPAN_PASSES / REWIND_KEYFRAME_PASSES + 1;
static_assert(REWIND_SPAN_PASSES % REWIND_KEYFRAME_PASSES == 0, "the span is whole keyframes");

// The keyframes of one practice run. A playback keeps them by the same rule as the live run, so a
// rewind line names a keyframe the playback holds too, and memory stays that of REWIND_KEYFRAMES
// snapshots however the file is made.
class PracticeRewind {
public:
    // The run begins after `pass`, from the game as it stands: its first keyframe.
    void Start(int64_t pass);
    void Stop() { keyframes_.clear(); }
    // After each pass of the run: a keyframe every REWIND_KEYFRAME_PASSES passes from its start,
    // the oldest dropped beyond REWIND_KEYFRAMES.
    void AfterPass(int64_t pass);
    // One step back while the rewind key is held: to the newest keyframe before the state the game
    // stands in. False, the game untouched, at the oldest. `to` is the pass of the keyframe.
    bool StepBack(int64_t& to);
    // Goes back to the keyframe taken after `to`, forgetting the newer ones; false when there is none.
    bool GoTo(int64_t to);

private:
    struct Keyframe {
        int64_t pass;
        std::string snapshot;
        std::vector<int> hits;  // the practice hits so far: not part of a snapshot
    };
    void Restore(const Keyframe& keyframe);

    int64_t start_ = 0;
    std::deque<Keyframe> keyframes_;
    bool on_newest_ = false;  // the game stands in the newest keyframe's state
};

// Plays a replay's rewind lines back: call BeforePass before each pass and AfterPass after it.
class RewindPlayback {
public:
    RewindPlayback(const std::vector<ReplayRewind>& rewinds, int64_t first_pass);
    // False when a rewind names a keyframe the run did not keep (the replay then desyncs there).
    bool BeforePass(int64_t pass);
    void AfterPass(int64_t pass) { keyframes_.AfterPass(pass); }

private:
    const std::vector<ReplayRewind>& rewinds_;
    size_t next_ = 0;
    PracticeRewind keyframes_;
};
