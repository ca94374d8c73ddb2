// A backend wrapper for runs driven from outside: scripted keys, a pass limit and key recording.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/platform.h"
#include "run/key_script.h"
#include "run/replay.h"

class RunPlatform : public Platform {
public:
    explicit RunPlatform(std::unique_ptr<Platform> inner) : inner_(std::move(inner)) {}

    // Keys come from the script instead of the inner backend.
    void UseScript(KeyScript script);
    // After this many passes the window counts as closed.
    void LimitPasses(int64_t passes) { pass_limit_ = passes; }
    void RecordInto(ReplayRecorder* recorder) { recorder_ = recorder; }
    // The next pass is this one: for runs that begin from a snapshot.
    void StartAt(int64_t pass) { passes_ = pass; }
    // Called at the top of every message pump, before the pass is counted: screens the player
    // opens from the game run there, outside any pass.
    void SetBetweenPasses(std::function<void()> between) { between_ = std::move(between); }
    // The backend itself, for screens shown between passes.
    Platform& inner() { return *inner_; }
    // Passes begun so far (message pumps that returned 0).
    int64_t passes() const { return passes_; }

    bool Init() override { return inner_->Init(); }
    void Shutdown() override { inner_->Shutdown(); }
    int ProcessMessage() override;
    int Clock() override { return inner_->Clock(); }
    void Sleep(int ms) override { inner_->Sleep(ms); }
    void ReadKeyState(uint8_t keys[KEY_STATE_SIZE]) override;
    void ClearScreen() override { inner_->ClearScreen(); }
    void DrawBox(int x1, int y1, int x2, int y2, uint32_t color, bool fill) override {
        inner_->DrawBox(x1, y1, x2, y2, color, fill);
    }
    void DrawLine(int x1, int y1, int x2, int y2, uint32_t color) override { inner_->DrawLine(x1, y1, x2, y2, color); }
    void DrawText(int x, int y, uint32_t color, const char* text) override { inner_->DrawText(x, y, color, text); }
    void Present() override { inner_->Present(); }
    int LoadSound(const char* path, int buffers) override { return inner_->LoadSound(path, buffers); }
    void PlaySound(int handle) override { inner_->PlaySound(handle); }
    void StopSound(int handle) override { inner_->StopSound(handle); }
    Device* GetDevice() override { return inner_->GetDevice(); }

private:
    std::unique_ptr<Platform> inner_;
    bool scripted_ = false;
    KeyScript script_;
    int64_t pass_limit_ = -1;
    int64_t passes_ = 0;
    bool closed_ = false;
    ReplayRecorder* recorder_ = nullptr;
    std::function<void()> between_;
};
