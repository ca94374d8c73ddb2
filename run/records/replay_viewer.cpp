// The replay viewer's simulation: the replay's keys into the game, silent passes, keyframes, seeking.
#include "run/records/replay_viewer.h"

#include <algorithm>
#include <functional>

#include "run/state/snapshot.h"
#include "run/state/trace.h"
#include "shell/game.h"
#include "world/high_scores.h"
#include "world/practice.h"
#include "shell/pacing.h"

// Between the game and the real backend while a replay is watched: keys from the replay, and on
// silent passes no drawing, no sound and a clock that never makes the game wait.
class ReplayViewer::Screen : public Platform {
public:
    Screen(Platform& inner, KeyScript& script) : inner_(inner), script_(script) {}

    bool silent = true;
    int64_t pass = 0;
    std::function<void()> overlay;

    bool Init() override { return true; }
    void Shutdown() override {}
    int ProcessMessage() override { return 0; }
    int Clock() override {
        if (!silent) return inner_.Clock();
        fake_clock_ = (fake_clock_ + FRAME_MS) & CLOCK_MASK;
        return fake_clock_;
    }
    void Sleep(int ms) override {
        if (!silent) inner_.Sleep(ms);
    }
    void ReadKeyState(uint8_t keys[KEY_STATE_SIZE]) override { KeySetToSnapshot(script_.KeysAt(pass), keys); }
    void ClearScreen() override {
        if (!silent) inner_.ClearScreen();
    }
    void DrawBox(int x1, int y1, int x2, int y2, uint32_t color, bool fill) override {
        if (!silent) inner_.DrawBox(x1, y1, x2, y2, color, fill);
    }
    void DrawLine(int x1, int y1, int x2, int y2, uint32_t color) override {
        if (!silent) inner_.DrawLine(x1, y1, x2, y2, color);
    }
    void DrawText(int x, int y, uint32_t color, const char* text) override {
        if (!silent) inner_.DrawText(x, y, color, text);
    }
    void Present() override {
        if (silent) return;
        if (overlay) overlay();
        inner_.Present();
    }
    // Silent passes skip the game's draw calls altogether, which makes seeking cheaper.
    bool WantsDrawing() const override { return !silent && inner_.WantsDrawing(); }
    int LoadSound(const char* path, int buffers) override { return inner_.LoadSound(path, buffers); }
    void PlaySound(int handle) override {
        if (!silent) inner_.PlaySound(handle);
    }
    void StopSound(int handle) override { inner_.StopSound(handle); }

private:
    Platform& inner_;
    KeyScript& script_;
    int fake_clock_ = 0;
};

ReplayViewer::ReplayViewer(size_t max_keyframe_bytes) : max_keyframe_bytes_(max_keyframe_bytes) {}
ReplayViewer::~ReplayViewer() { Close(); }

bool ReplayViewer::Open(const Replay& replay, std::string& error, const OpenProgress& progress) {
    replay_ = replay;
    cancelled_ = false;
    if (IsRunReplayFormat(replay_.format)) {
        int64_t before = 0;
        if (!RestoreSnapshot(replay_.run.start, before, error)) return false;
        first_pass_ = before + 1;
    } else {
        first_pass_ = 0;
    }
    end_pass_ = replay_.passes >= 0 ? replay_.passes
                                     : (replay_.keys.lines.empty() ? 0 : replay_.keys.lines.back().pass + 1);
    end_pass_ = std::max(end_pass_, first_pass_);
    previous_ = &Plat();
    // Watching is never playing: a record the replay takes stays in memory, never in the file.
    saving_before_ = HighScoreSaving();
    SetHighScoreSaving(false);
    script_ = replay_.keys;
    screen_.reset(new Screen(*previous_, script_));
    SetPlatform(screen_.get());
    SetPassHook([this](int64_t pass) {
        const std::vector<ReplayCheck>& checks = replay_.checks;
        while (next_check_ < checks.size() && checks[next_check_].pass < pass) ++next_check_;
        if (next_check_ < checks.size() && checks[next_check_].pass == pass && desync_pass_ < 0 &&
            checks[next_check_].digest != StateDigest()) {
            desync_pass_ = pass;
        }
    });

    keyframes_.clear();
    keyframe_interval_ = KEYFRAME_PASSES;
    keyframe_bytes_ = 0;
    // A practice run's assists are part of what it played.
    practice_invincible = replay_.run.has_assists && replay_.run.assists.invincible;
    rewind_targets_.clear();
    size_t target_bytes = 0;
    for (const ReplayRewind& rewind : replay_.rewinds) rewind_targets_[rewind.to];
    auto keep_target = [&](int64_t pass, std::string state) {
        auto target = rewind_targets_.find(pass);
        if (target == rewind_targets_.end()) return;
        target_bytes += state.size();
        target->second = std::move(state);
    };
    keep_target(first_pass_ - 1, replay_.run.start);
    next_pass_ = first_pass_;
    next_check_ = 0;
    screen_->silent = true;
    const double length = static_cast<double>(std::max<int64_t>(end_pass_ - first_pass_, 1));
    while (!at_end()) {
        const int64_t played = next_pass_ - first_pass_;
        if (progress && played % OPEN_POLL_PASSES == 0 && !progress(static_cast<double>(played) / length)) {
            cancelled_ = true;
            error = "opening the replay was stopped";
            return false;
        }
        if (played % keyframe_interval_ == 0) AddKeyframe();
        const int64_t pass = next_pass_;
        Play(pass);
        if (rewind_targets_.count(pass) != 0) keep_target(pass, TakeSnapshot(pass));
        if (target_bytes > max_keyframe_bytes_ / 2) {
            error = "the replay rewinds to more states than the viewer can keep";
            return false;
        }
    }
    Seek(first_pass_);
    return true;
}

void ReplayViewer::AddKeyframe() {
    keyframes_.push_back(TakeSnapshot(0));
    keyframe_bytes_ += keyframes_.back().size();
    // Over the budget: every other keyframe goes, and they are kept twice as far apart from now on.
    while (keyframe_bytes_ > max_keyframe_bytes_ && keyframes_.size() > 1) {
        size_t kept = 0;
        keyframe_bytes_ = 0;
        for (size_t i = 0; i < keyframes_.size(); i += 2) {
            keyframe_bytes_ += keyframes_[i].size();
            if (kept != i) keyframes_[kept] = std::move(keyframes_[i]);  // never onto itself
            ++kept;
        }
        keyframes_.resize(kept);
        keyframe_interval_ *= 2;
    }
}

void ReplayViewer::Close() {
    if (previous_ == nullptr) return;
    SetPassHook(nullptr);
    SetPlatform(previous_);
    SetHighScoreSaving(saving_before_);
    EndPracticeAssists();
    previous_ = nullptr;
}

size_t ReplayViewer::keyframe_bytes() const { return keyframe_bytes_; }

void ReplayViewer::SetOverlay(std::function<void()> overlay) { screen_->overlay = std::move(overlay); }

void ReplayViewer::Play(int64_t pass) {
    const auto rewind = std::lower_bound(replay_.rewinds.begin(), replay_.rewinds.end(), pass,
                                         [](const ReplayRewind& r, int64_t p) { return r.pass < p; });
    if (rewind != replay_.rewinds.end() && rewind->pass == pass) {
        // Kept while opening, when every earlier pass was played; a state never reached is empty
        // and the replay goes astray there, as its checks will say.
        int64_t ignored = 0;
        std::string error;
        const std::string& target = rewind_targets_[rewind->to];
        if (!target.empty()) RestoreSnapshot(target, ignored, error);
    }
    screen_->pass = pass;
    RunPass(pass);
    next_pass_ = pass + 1;
}

void ReplayViewer::Seek(int64_t pass) {
    pass = std::clamp(pass, first_pass_, end_pass_);
    if (desync_pass_ >= 0) pass = std::min(pass, desync_pass_ + 1);
    // From the nearest keyframe at or before the pass, unless the game already stands between it
    // and the pass.
    size_t index = std::min(static_cast<size_t>((pass - first_pass_) / keyframe_interval_), keyframes_.size() - 1);
    int64_t keyframe_pass = first_pass_ + static_cast<int64_t>(index) * keyframe_interval_;
    if (!(next_pass_ >= keyframe_pass && next_pass_ <= pass)) {
        int64_t ignored = 0;
        std::string error;
        RestoreSnapshot(keyframes_[index], ignored, error);
        script_ = replay_.keys;
        next_check_ = 0;
        next_pass_ = keyframe_pass;
    }
    screen_->silent = true;
    while (next_pass_ < pass) Play(next_pass_);
}

bool ReplayViewer::Step(bool shown) {
    if (at_end()) return false;
    screen_->silent = !shown;
    Play(next_pass_);
    screen_->silent = true;
    return true;
}
