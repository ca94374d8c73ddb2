// Watching a replay: keyframes for seeking, passes played silently or shown, and taking over.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "run/records/replay.h"

constexpr int64_t KEYFRAME_PASSES = 300;
// All keyframes together stay under this: a heavy field's keyframes are further apart instead.
constexpr size_t MAX_KEYFRAME_BYTES = size_t(64) << 20;
// Opening asks whether to go on this often (in passes played unseen).
constexpr int64_t OPEN_POLL_PASSES = 256;

// Asked now and then while a replay opens, with the part of it played so far: false stops it.
using OpenProgress = std::function<bool(double done)>;

class ReplayViewer {
public:
    explicit ReplayViewer(size_t max_keyframe_bytes = MAX_KEYFRAME_BYTES);
    ~ReplayViewer();

    // Starts from the game as it is now: after InitGame for a session replay (seeded with its seed),
    // or anything for a run replay, whose start snapshot replaces it. Plays the whole replay
    // through once without drawing or sound, keeping a keyframe every KEYFRAME_PASSES passes (or
    // a multiple of it, to stay under MAX_KEYFRAME_BYTES) and noting the first failed digest
    // check, then stands before its first pass. From here until Close the game's platform and pass
    // hook are the viewer's, and the best scores cannot be saved. False with a one-line reason when
    // the start cannot be restored or `progress` said to stop (then cancelled() is true).
    bool Open(const Replay& replay, std::string& error, const OpenProgress& progress = nullptr);
    // Gives the platform back; the game state stays as the viewer left it.
    void Close();

    const RunInfo& run() const { return replay_.run; }
    int64_t first_pass() const { return first_pass_; }
    int64_t end_pass() const { return end_pass_; }   // one past the last pass
    int64_t next_pass() const { return next_pass_; }
    int64_t desync_pass() const { return desync_pass_; }  // -1 when every check held
    bool cancelled() const { return cancelled_; }
    size_t keyframe_count() const { return keyframes_.size(); }
    int64_t keyframe_interval() const { return keyframe_interval_; }
    size_t keyframe_bytes() const;
    bool at_end() const { return next_pass_ >= end_pass_ || (desync_pass_ >= 0 && next_pass_ > desync_pass_); }

    // Stands before `pass` (clamped to the replay): the nearest keyframe, then the passes between
    // played without drawing.
    void Seek(int64_t pass);
    // Plays the next pass, drawn and heard when shown; false (playing nothing) at the end or after
    // the failed check.
    bool Step(bool shown);
    // Called while a shown pass presents its picture, to draw over it.
    void SetOverlay(std::function<void()> overlay);

private:
    class Screen;
    void Play(int64_t pass);
    void AddKeyframe();

    std::unique_ptr<Screen> screen_;
    Platform* previous_ = nullptr;
    Replay replay_;
    KeyScript script_;
    std::vector<std::string> keyframes_;  // keyframes_[i]: before pass first_pass_ + i * keyframe_interval_
    // A practice run's rewinds go back to these states, each kept after its pass while opening
    // (their bytes count with the keyframes'), so that any seek plays them as the run did.
    std::map<int64_t, std::string> rewind_targets_;
    size_t max_keyframe_bytes_;
    int64_t keyframe_interval_ = KEYFRAME_PASSES;
    size_t keyframe_bytes_ = 0;
    bool cancelled_ = false;
    bool saving_before_ = true;  // whether the best scores were saved before Open
    int64_t first_pass_ = 0;
    int64_t end_pass_ = 0;
    int64_t next_pass_ = 0;
    int64_t desync_pass_ = -1;
    size_t next_check_ = 0;
};
