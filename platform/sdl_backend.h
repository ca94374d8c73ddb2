// The platform on SDL2: window, software back buffer, text, keys, controllers, clock and sound.
#pragma once

#include <cstdint>
#include <string>

#include "platform/device.h"
#include "platform/framebuffer.h"
#include "platform/platform.h"
#include "platform/glyph_font.h"
#include "platform/sdl_input.h"
#include "platform/sdl_sound.h"
#include "platform/sdl_window.h"

// One object is both the game's Platform and its Device: GetDevice returns this, so settings, key
// capture and screenshots reach the same window, input and sound parts that drawing and play go
// through.
class SdlBackend final : public Platform, public Device {
public:
    // Shutdown does nothing unless started_ is set, so destroying a backend whose Init failed or
    // never ran makes no SDL calls.
    ~SdlBackend() override { Shutdown(); }

    bool Init() override;
    void Shutdown() override;
    int ProcessMessage() override;
    int Clock() override;
    void Sleep(int ms) override;
    void ReadKeyState(uint8_t keys[KEY_STATE_SIZE]) override;
    void ClearScreen() override;
    void DrawBox(int x1, int y1, int x2, int y2, uint32_t color, bool fill) override;
    void DrawLine(int x1, int y1, int x2, int y2, uint32_t color) override;
    void DrawText(int x, int y, uint32_t color, const char* text) override;
    void Present() override;
    bool WantsDrawing() const override { return true; }
    int LoadSound(const char* path, int buffers) override;
    void PlaySound(int handle) override;
    void StopSound(int handle) override;
    Device* GetDevice() override { return this; }

    void SetVolumes(int music_percent, int effects_percent) override;
    void SetFullscreen(bool on) override { window_.SetFullscreen(on); }
    bool Fullscreen() override { return window_.Fullscreen(); }
    void SetFillScaling(bool fill) override { window_.SetFillScaling(fill); }
    int RefreshRate() override { return window_.RefreshRate(); }
    bool SetVsync(bool on) override { return window_.SetVsync(on); }
    void SetBindings(const Bindings& bindings) override { input_.SetBindings(bindings); }
    bool TakeKeyPress(uint8_t& code) override { return input_.TakeKeyPress(code); }
    bool TakeButtonPress(int& button) override { return input_.TakeButtonPress(button); }
    bool LoadControllerMappings(const std::string& path) override;
    void SetScreenshotFolder(const std::string& folder) override { screenshot_folder_ = folder; }
    bool TakeScreenshotSaved() override { return Take(screenshot_saved_); }
    bool TakeFocusLost() override { return Take(focus_lost_); }
    // Reads SDL's live keyboard state rather than the snapshot that ReadKeyState fills, mapped
    // into a fresh 256-byte table indexed by scan code.
    bool KeyHeld(uint8_t code) override;

    // For tests: the back buffer and the SDL objects behind the window.
    const Framebuffer& Screen() const { return screen_; }
    const SdlWindow& Window() const { return window_; }

private:
    bool Start();
    void StartExtras();
    void HandleEvent(const SDL_Event& event);
    // ProcessMessage waits while this is false, so the game stands still when minimised or
    // unfocused.
    bool Active() const { return !minimized_ && focused_; }
    // Reads and clears a one-shot flag, so a focus loss or a saved screenshot is reported once,
    // even if it happened several times since the last call.
    static bool Take(bool& flag) {
        const bool was = flag;
        flag = false;
        return was;
    }

    bool started_ = false;
    bool quit_ = false;
    bool minimized_ = false;
    bool focused_ = true;
    // Set on every focus loss and cleared only by TakeFocusLost, unlike focused_, which follows
    // the window's current state.
    bool focus_lost_ = false;
    bool screenshot_saved_ = false;
    bool extras_started_ = false;  // controllers, audio and the rest of the glyphs, by the first LoadSound
    // Drawn straight into the window's locked texture: Init lends it before the first frame.
    Framebuffer screen_{Framebuffer::Memory::NONE_UNTIL_LENT};
    SdlWindow window_;
    GlyphFont font_;
    SdlInput input_;
    SdlSound sound_;
    // The path is relative, so screenshots go under the working directory until
    // SetScreenshotFolder names another folder.
    std::string screenshot_folder_ = "screenshots";
};
