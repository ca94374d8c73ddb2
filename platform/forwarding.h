// A platform that hands every operation on to other backends; wrappers override only what they
// change. Window life, messages, clock and keys go to the machine; drawing to the canvas; sound
// to the speaker. All three start as the one backend given.
#pragma once

#include "platform/platform.h"

class ForwardingPlatform : public Platform {
public:
    bool Init() override { return machine_->Init(); }
    void Shutdown() override { machine_->Shutdown(); }
    int ProcessMessage() override { return machine_->ProcessMessage(); }
    int Clock() override { return machine_->Clock(); }
    void Sleep(int ms) override { machine_->Sleep(ms); }
    void ReadKeyState(uint8_t keys[KEY_STATE_SIZE]) override { machine_->ReadKeyState(keys); }
    void ClearScreen() override { canvas_->ClearScreen(); }
    void DrawBox(int x1, int y1, int x2, int y2, uint32_t color, bool fill) override {
        canvas_->DrawBox(x1, y1, x2, y2, color, fill);
    }
    void DrawLine(int x1, int y1, int x2, int y2, uint32_t color) override { canvas_->DrawLine(x1, y1, x2, y2, color); }
    void DrawText(int x, int y, uint32_t color, const char* text) override { canvas_->DrawText(x, y, color, text); }
    void Present() override { canvas_->Present(); }
    bool WantsDrawing() const override { return canvas_->WantsDrawing(); }
    int LoadSound(const char* path, int buffers) override { return speaker_->LoadSound(path, buffers); }
    void PlaySound(int handle) override { speaker_->PlaySound(handle); }
    void StopSound(int handle) override { speaker_->StopSound(handle); }
    Device* GetDevice() override { return machine_->GetDevice(); }

protected:
    // Only the pointer is kept: inner may be a member of the derived class, not yet built.
    explicit ForwardingPlatform(Platform& inner) : machine_(&inner), canvas_(&inner), speaker_(&inner) {}

    Platform* machine_;
    Platform* canvas_;
    Platform* speaker_;
};
