// Watching a replay: keyframes for seeking, passes played silently or shown, and taking over.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "run/replay.h"

constexpr int64_t KEYFRAME_PASSES = 300;

class ReplayViewer {
public:
    ReplayViewer();
    ~ReplayViewer();

    // Starts from the game as it is now: after InitGame for a session replay (seeded with its seed),
    // or anything for a run replay, whose start snapshot replaces it. Plays the whole replay
    // through once without drawing or sound, keeping a keyframe every KEYFRAME_PASSES passes and
    // noting the first failed digest check, then stands before its first pass. From here until
    // Close the game's platform and pass hook are the viewer's.
    bool Open(const Replay& replay, std::string& error);
    // Gives the platform back; the game state stays as the viewer left it.
    void Close();

    int64_t first_pass() const { return first_pass_; }
    int64_t end_pass() const { return end_pass_; }   // one past the last pass
    int64_t next_pass() const { return next_pass_; }
    int64_t desync_pass() const { return desync_pass_; }  // -1 when every check held
    size_t keyframe_count() const { return keyframes_.size(); }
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

    std::unique_ptr<Screen> screen_;
    Platform* previous_ = nullptr;
    Replay replay_;
    KeyScript script_;
    std::vector<std::string> keyframes_;  // keyframes_[i]: before pass first_pass_ + i * KEYFRAME_PASSES
    int64_t first_pass_ = 0;
    int64_t end_pass_ = 0;
    int64_t next_pass_ = 0;
    int64_t desync_pass_ = -1;
    size_t next_check_ = 0;
};
