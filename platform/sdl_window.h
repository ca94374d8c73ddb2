// The window, its renderer and the one streaming texture that the software back buffer is drawn into.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/framebuffer.h"

class SdlWindow {
public:
    ~SdlWindow() { Close(); }

    // Opens a resizable 800 x 600 window that cannot be made smaller, where text would blur. False, after one line on stderr, on failure.
    bool Open(const char* title);
    void Close();

    // Lends the texture's memory to the picture, which then draws straight into it: no copy of
    // the frame before it is shown. Without a texture that can be locked, the picture keeps its
    // own memory and Present uploads it. Close gives the picture its own memory back.
    void LendTexture(Framebuffer& picture);
    // Shows the picture letterboxed, scaled with nearest-neighbour sampling (linear filtering
    // below 1x, where a window manager lets the window be smaller than its minimum), and lends the texture
    // to it again for the next frame.
    void Present(Framebuffer& picture);
    // Between a window and fullscreen at the desktop's resolution; leaving fullscreen gives the
    // window back the size it had, which no window manager may be there to do.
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
    Framebuffer* borrower_ = nullptr;  // the picture drawing into the locked texture
    uint32_t id_ = 0;
    bool fill_ = false;
    bool smooth_ = false;  // the texture is scaled with linear filtering (the window is below 1x)
    int windowed_width_ = Framebuffer::kWidth;  // the window's size before it went fullscreen
    int windowed_height_ = Framebuffer::kHeight;
};
