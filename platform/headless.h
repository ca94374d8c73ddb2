// The headless backend: no window and no audio; a virtual clock, keys from the caller, and a
// record of what was drawn and played, for tests and the headless runner.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

class HeadlessPlatform : public Platform {
public:
    struct DrawCall {
        enum Kind { CLEAR, BOX, LINE, TEXT, PRESENT } kind;
        int x1, y1, x2, y2;
        uint32_t color;
        bool fill;
        std::string text;
    };
    struct SoundCall {
        enum Op { LOAD, PLAY, STOP } op;
        int handle;
        std::string path;  // for LOAD
    };

    explicit HeadlessPlatform(int clock_start_ms = 0);

    bool Init() override { return true; }
    void Shutdown() override {}
    int ProcessMessage() override;
    int Clock() override { return clock_ms_; }
    void Sleep(int ms) override;
    void ReadKeyState(uint8_t keys[KEY_STATE_SIZE]) override;
    void ClearScreen() override;
    void DrawBox(int x1, int y1, int x2, int y2, uint32_t color, bool fill) override;
    void DrawLine(int x1, int y1, int x2, int y2, uint32_t color) override;
    void DrawText(int x, int y, uint32_t color, const char* text) override;
    void Present() override;
    // Only a recording run wants the draw calls; the others run faster without them.
    bool WantsDrawing() const override { return recording_; }
    int LoadSound(const char* path, int buffers) override;
    void PlaySound(int handle) override;
    void StopSound(int handle) override;

    // Called by ProcessMessage with the index of the pass about to run; returning false closes
    // the window. Without one, the window stays open.
    void SetPassCallback(std::function<bool(int64_t pass)> callback) { pass_callback_ = std::move(callback); }
    void SetKey(uint8_t code, bool down) { keys_[code] = down ? 1 : 0; }
    void ReleaseAllKeys();
    // Draw and sound calls are recorded only while recording is on (off costs nothing).
    void SetRecording(bool on) { recording_ = on; }

    // The draw calls since the last ClearScreen (the last frame once it has been presented).
    const std::vector<DrawCall>& frame_calls() const { return frame_calls_; }
    const std::vector<SoundCall>& sound_calls() const { return sound_calls_; }
    void ClearSoundCalls() { sound_calls_.clear(); }
    // The texts of the last frame, in drawing order.
    std::vector<std::string> FrameTexts() const;

private:
    int clock_ms_;
    bool closed_ = false;
    bool recording_ = false;
    int64_t pumps_ = 0;
    int sounds_loaded_ = 0;
    uint8_t keys_[KEY_STATE_SIZE] = {};
    std::function<bool(int64_t)> pass_callback_;
    std::vector<DrawCall> frame_calls_;
    std::vector<SoundCall> sound_calls_;
};
