// The platform in a web page: canvas, keys and gamepads, the monotonic clock, WebAudio, and the
// settings a player changes (WebDevice).
#pragma once

#include <cstdint>

#include "platform/framebuffer.h"
#include "platform/glyph_font.h"
#include "platform/platform.h"
#include "platform/web_device.h"

class WebBackend final : public Platform {
public:
    bool Init() override;
    void Shutdown() override {}
    int ProcessMessage() override;
    int Clock() override;
    void Sleep(int ms) override;
    void ReadKeyState(uint8_t keys[KEY_STATE_SIZE]) override;
    void ClearScreen() override { screen_.Clear(); }
    void DrawBox(int x1, int y1, int x2, int y2, uint32_t color, bool fill) override {
        screen_.DrawBox(x1, y1, x2, y2, color, fill);
    }
    void DrawLine(int x1, int y1, int x2, int y2, uint32_t color) override { screen_.DrawLine(x1, y1, x2, y2, color); }
    void DrawText(int x, int y, uint32_t color, const char* text) override { font_.Draw(screen_, x, y, color, text); }
    void Present() override;
    bool WantsDrawing() const override { return true; }
    int LoadSound(const char* path, int buffers) override;
    void PlaySound(int handle) override;
    void StopSound(int handle) override;
    Device* GetDevice() override { return &device_; }

private:
    WebDevice device_;
    Framebuffer screen_;
    GlyphFont font_;
};

// Opens the page's side once: canvas, listeners and audio. The restart screen needs it too.
void OpenPage();
