// The one way a key script drives the game: a backend wrapper with scripted keys, a pass limit
// and key recording, used by the runner, the tests and the benchmark alike.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/forwarding.h"
#include "run/records/key_script.h"
#include "run/records/replay.h"

class RunPlatform : public ForwardingPlatform {
public:
    // Owns the backend it wraps.
    explicit RunPlatform(std::unique_ptr<Platform> inner) : ForwardingPlatform(*inner), owned_(std::move(inner)) {}
    // Wraps a backend that outlives it.
    explicit RunPlatform(Platform& inner) : ForwardingPlatform(inner) {}

    // Keys come from the script instead of the inner backend.
    void UseScript(KeyScript script);
    // After this many passes the window counts as closed.
    void LimitPasses(int64_t passes) { pass_limit_ = passes; }
    void RecordInto(ReplayRecorder* recorder) { recorder_ = recorder; }
    // The next pass is this one: for runs that begin from a snapshot.
    void StartAt(int64_t pass) { passes_ = pass; }
    // Called with the index of each pass before its message pump; may switch backends.
    void SetBeforePass(std::function<void(int64_t pass)> callback) { before_pass_ = std::move(callback); }
    // Passes begun so far (message pumps that returned 0).
    int64_t passes() const { return passes_; }

    int ProcessMessage() override;
    void ReadKeyState(uint8_t keys[KEY_STATE_SIZE]) override;

private:
    std::unique_ptr<Platform> owned_;
    bool scripted_ = false;
    KeyScript script_;
    int64_t pass_limit_ = -1;
    int64_t passes_ = 0;
    bool closed_ = false;
    ReplayRecorder* recorder_ = nullptr;
    std::function<void(int64_t)> before_pass_;
};
