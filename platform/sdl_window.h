// The window, its renderer and the one streaming texture that shows the software back buffer.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/framebuffer.h"

class SdlWindow {
public:
    ~SdlWindow() { Close(); }

    // Opens a resizable 800 x 600 window. False, after one line on stderr, on failure.
    bool Open(const char* title);
    void Close();

    // Uploads the picture and shows it letterboxed, scaled with nearest-neighbour sampling.
    void Present(const Framebuffer& picture);
    // Between a window and fullscreen at the desktop's resolution.
    void ToggleFullscreen();
    void SetFullscreen(bool on);
    bool Fullscreen() const;
    void SetFillScaling(bool fill) { fill_ = fill; }
    // Of the display the window is on; 0 when unknown.
    int RefreshRate() const;
    bool SetVsync(bool on);

    uint32_t Id() const { return id_; }
    SDL_Window* Window() const { return window_; }
    SDL_Renderer* Renderer() const { return renderer_; }

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    uint32_t id_ = 0;
    bool fill_ = false;
};
