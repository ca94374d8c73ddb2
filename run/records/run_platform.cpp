// Scripted keys, the pass limit and key recording around a real backend.
#include "run/records/run_platform.h"

#include "core/stop_signal.h"

// Setting the script also switches ReadKeyState away from the backend's keys for every later read.
void RunPlatform::UseScript(KeyScript script) {
    script_ = std::move(script);
    scripted_ = true;
}

int RunPlatform::ProcessMessage() {
    // Once closed, every later call returns -1 without reaching the backend.
    if (closed_) return -1;
    if ((pass_limit_ >= 0 && passes_ >= pass_limit_) || StopSignal() != 0) {
        closed_ = true;
        return -1;
    }
    // The hook runs before the inner pump, so a backend it switches to already handles this pass.
    if (before_pass_) before_pass_(passes_);
    if (machine_->ProcessMessage() != 0) {
        closed_ = true;
        return -1;
    }
    ++passes_;
    return 0;
}

void RunPlatform::ReadKeyState(uint8_t keys[KEY_STATE_SIZE]) {
    // passes_ counts the pumps that succeeded, so passes_ - 1 is the index of the pass pumped
    // last.
    int64_t pass = passes_ - 1;
    if (scripted_) {
        KeySetToSnapshot(script_.KeysAt(pass), keys);
    } else {
        machine_->ReadKeyState(keys);
    }
    // Whether the keys came from the script or the backend, the final snapshot is what gets
    // recorded.
    if (recorder_ != nullptr) recorder_->RecordKeys(pass, KeySetFromSnapshot(keys));
}
