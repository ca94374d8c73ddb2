// Headless backend: virtual time, caller-supplied keys, recorded output.
#include "platform/headless.h"

#include <cstring>

// The start is masked like every later value, so Clock stays within CLOCK_MASK from the first
// call.
HeadlessPlatform::HeadlessPlatform(int clock_start_ms) : clock_ms_(clock_start_ms & CLOCK_MASK) {}

int HeadlessPlatform::ProcessMessage() {
    // pumps_ counts every call, so the callback sees passes 0, 1, 2 ... Once closed, it is never
    // called again. A callback returning pass < 3 gives 0, 0, 0 and then -1 from the fourth call
    // on.
    if (!closed_ && pass_callback_ && !pass_callback_(pumps_)) closed_ = true;
    ++pumps_;
    return closed_ ? -1 : 0;
}

// Virtual time: a sleep moves the clock on at once; a poll (0) costs one virtual millisecond.
void HeadlessPlatform::Sleep(int ms) {
    // A zero or negative sleep still advances one millisecond, so a polling loop always sees time
    // pass.
    unsigned step = ms > 0 ? static_cast<unsigned>(ms) : 1u;
    // The addition is done unsigned so that wrapping past INT_MAX is defined before the mask is
    // applied.
    clock_ms_ = static_cast<int>((static_cast<unsigned>(clock_ms_) + step) & CLOCK_MASK);
}

// The state persists, so a key stays held across frames until SetKey or ReleaseAllKeys changes it.
void HeadlessPlatform::ReadKeyState(uint8_t keys[KEY_STATE_SIZE]) { std::memcpy(keys, keys_, sizeof keys_); }

void HeadlessPlatform::ReleaseAllKeys() { std::memset(keys_, 0, sizeof keys_); }

void HeadlessPlatform::ClearScreen() {
    if (!recording_) return;
    // Each frame starts afresh. If recording is switched on mid-frame, calls are recorded without
    // a leading CLEAR until the next ClearScreen.
    frame_calls_.clear();
    frame_calls_.push_back({DrawCall::CLEAR, 0, 0, 0, 0, 0, false, {}});
}

void HeadlessPlatform::DrawBox(int x1, int y1, int x2, int y2, uint32_t color, bool fill) {
    if (recording_) frame_calls_.push_back({DrawCall::BOX, x1, y1, x2, y2, color, fill, {}});
}

void HeadlessPlatform::DrawLine(int x1, int y1, int x2, int y2, uint32_t color) {
    if (recording_) frame_calls_.push_back({DrawCall::LINE, x1, y1, x2, y2, color, false, {}});
}

void HeadlessPlatform::DrawText(int x, int y, uint32_t color, const char* text) {
    // The text is copied into the record, so the caller's buffer may change afterwards.
    if (recording_) frame_calls_.push_back({DrawCall::TEXT, x, y, 0, 0, color, false, text});
}

void HeadlessPlatform::Present() {
    if (recording_) frame_calls_.push_back({DrawCall::PRESENT, 0, 0, 0, 0, 0, false, {}});
}

int HeadlessPlatform::LoadSound(const char* path, int) {
    // Handles are counted whether or not recording is on, so a run gets the same handles either
    // way. The buffer count is ignored.
    int handle = sounds_loaded_++;
    if (recording_) sound_calls_.push_back({SoundCall::LOAD, handle, path});
    return handle;
}

void HeadlessPlatform::PlaySound(int handle) {
    if (recording_) sound_calls_.push_back({SoundCall::PLAY, handle, {}});
}

void HeadlessPlatform::StopSound(int handle) {
    if (recording_) sound_calls_.push_back({SoundCall::STOP, handle, {}});
}

// This only reads frame_calls_, so the result is empty when recording was off.
std::vector<std::string> HeadlessPlatform::FrameTexts() const {
    std::vector<std::string> texts;
    for (const DrawCall& call : frame_calls_) {
        if (call.kind == DrawCall::TEXT) texts.push_back(call.text);
    }
    return texts;
}
