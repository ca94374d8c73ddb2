// The practice run's keyframes and rewinds.
#include "run/practice/practice_rewind.h"

#include "run/state/snapshot.h"
#include "world/practice.h"

void PracticeRewind::Start(int64_t pass) {
    keyframes_.clear();
    start_ = pass;
    // The first keyframe is the state after `pass` itself, and later keyframes are counted from
    // it.
    keyframes_.push_back({pass, TakeSnapshot(pass), practice_hits});
    on_newest_ = true;
}

void PracticeRewind::AfterPass(int64_t pass) {
    if (keyframes_.empty()) return;
    on_newest_ = false;
    // After any pass the game has moved past the newest keyframe. A new keyframe is taken only at
    // a whole number of intervals from start_, and never for a pass that is not newer than the
    // last one.
    if (pass <= keyframes_.back().pass || (pass - start_) % REWIND_KEYFRAME_PASSES != 0) return;
    keyframes_.push_back({pass, TakeSnapshot(pass), practice_hits});
    if (keyframes_.size() > REWIND_KEYFRAMES) keyframes_.pop_front();
    on_newest_ = true;
}

void PracticeRewind::Restore(const Keyframe& keyframe) {
    int64_t ignored = 0;
    std::string error;
    // The game's own snapshot of this run: it restores.
    RestoreSnapshot(keyframe.snapshot, ignored, error);
    practice_hits = keyframe.hits;
    on_newest_ = true;
}

bool PracticeRewind::StepBack(int64_t& to) {
    if (keyframes_.empty()) return false;
    // When the game stands on the newest keyframe, that keyframe is dropped so the step lands on
    // the one before. Otherwise the newest keyframe itself is restored.
    if (on_newest_) {
        if (keyframes_.size() == 1) return false;
        keyframes_.pop_back();
    }
    Restore(keyframes_.back());
    to = keyframes_.back().pass;
    return true;
}

bool PracticeRewind::GoTo(int64_t to) {
    while (!keyframes_.empty() && keyframes_.back().pass > to) keyframes_.pop_back();
    if (keyframes_.empty() || keyframes_.back().pass != to) return false;
    Restore(keyframes_.back());
    return true;
}

RewindPlayback::RewindPlayback(const std::vector<ReplayRewind>& rewinds, int64_t first_pass) : rewinds_(rewinds) {
    // first_pass - 1 is the pass after which the recorded run began. Starting from it gives the
    // same keyframe passes the live run kept.
    keyframes_.Start(first_pass - 1);
}

bool RewindPlayback::BeforePass(int64_t pass) {
    // Rewind lines are used in order, at most one per pass.
    if (next_ >= rewinds_.size() || rewinds_[next_].pass != pass) return true;
    return keyframes_.GoTo(rewinds_[next_++].to);
}
