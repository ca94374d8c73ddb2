// Window creation, the choice of renderer and the presentation of a frame.
#include "platform/sdl_window.h"

#include <SDL_opengl.h>

#include <cstdio>
#include <cstring>

#include "platform/sdl_driver_rules.h"
#include "platform/sdl_gpu_device.h"
#include "platform/sdl_letterbox.h"

namespace {

// Only for the GL_RENDERER string; the renderer's context is current right after its creation.
using GetStringFunction = const GLubyte*(APIENTRY*)(GLenum);

bool RunsOnSoftwareGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strncmp(info.name, "opengl", 6) != 0) {
        return false;
    }
    auto get_string = reinterpret_cast<GetStringFunction>(SDL_GL_GetProcAddress("glGetString"));
    if (get_string == nullptr) {
        return false;
    }
    return IsSoftwareGlRenderer(reinterpret_cast<const char*>(get_string(GL_RENDERER)));
}

// Each frame is one texture upload and one copy, so any renderer keeps up; what matters is
// the cost of those two steps. A real GPU does them best. A CPU-emulated GL (llvmpipe, as under
// Xvfb or in a VM) is slower than SDL's software renderer (2 ms against 0.4 ms a frame under
// Xvfb) and merely loading it adds some 70 MB to the process, so without a GPU device it is
// never tried, and a GL that turns out to run on the CPU is dropped. On X11 the software
// renderer is fast only when it writes straight to the window (shared memory) instead of going
// back through GL for its window surface, hence the framebuffer-acceleration hint (Wayland has
// no such direct path and keeps SDL's default). Both hints keep a value the user set in the
// environment: SDL_RENDER_DRIVER then decides alone.
SDL_Renderer* CreateRenderer(SDL_Window* window) {
    if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    }
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr) {
        return SDL_CreateRenderer(window, -1, 0);
    }
    SDL_Renderer* renderer = nullptr;
    if (HasGpuDevice()) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    }
    if (renderer != nullptr && !RunsOnSoftwareGl(renderer)) {
        return renderer;
    }
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
    }
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// The window's own format where the renderer takes it and it shows our pixels unchanged (RGB888
// ignores the top byte, which the framebuffer keeps at 0xFF): the software renderer then copies
// the texture to the window line by line instead of converting every pixel, a third of the cost
// of presenting a frame under Xvfb. ARGB8888, which every renderer takes, otherwise.
Uint32 TextureFormat(SDL_Window* window, SDL_Renderer* renderer) {
    const Uint32 native = SDL_GetWindowPixelFormat(window);
    SDL_RendererInfo info;
    if (native == SDL_PIXELFORMAT_RGB888 && SDL_GetRendererInfo(renderer, &info) == 0) {
        for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
            if (info.texture_formats[i] == native) {
                return native;
            }
        }
    }
    return SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace

bool SdlWindow::Open(const char* title) {
    Close();
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Framebuffer::kWidth,
                               Framebuffer::kHeight, SDL_WINDOW_RESIZABLE);
    if (window_ != nullptr) {
        renderer_ = CreateRenderer(window_);
    }
    if (renderer_ != nullptr) {
        texture_ = SDL_CreateTexture(renderer_, TextureFormat(window_, renderer_), SDL_TEXTUREACCESS_STREAMING,
                                     Framebuffer::kWidth, Framebuffer::kHeight);
    }
    if (texture_ == nullptr) {
        std::fprintf(stderr, "vandrel: cannot open a window: %s\n", SDL_GetError());
        Close();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, Framebuffer::kWidth, Framebuffer::kHeight);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    smooth_ = false;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    id_ = SDL_GetWindowID(window_);
    return true;
}

void SdlWindow::Close() {
    if (borrower_ != nullptr) {
        SDL_UnlockTexture(texture_);
        borrower_->Target(nullptr, 0);
        borrower_ = nullptr;
    }
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
        texture_ = nullptr;
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    id_ = 0;
}

void SdlWindow::LendTexture(Framebuffer& picture) {
    void* pixels = nullptr;
    int pitch = 0;
    if (texture_ != nullptr && SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
        if (pitch % sizeof(uint32_t) == 0) {
            picture.Target(static_cast<uint32_t*>(pixels), pitch / static_cast<int>(sizeof(uint32_t)));
            borrower_ = &picture;
            return;
        }
        SDL_UnlockTexture(texture_);
    }
    picture.Target(nullptr, 0);
}

void SdlWindow::Present(Framebuffer& picture) {
    if (texture_ == nullptr) {
        return;
    }
    // A locked texture must be unlocked before it is drawn; the software renderer's lock hands out
    // the texture's own pixels, so unlocking copies nothing.
    if (borrower_ != nullptr) {
        SDL_UnlockTexture(texture_);
        borrower_ = nullptr;
    } else {
        SDL_UpdateTexture(texture_, nullptr, picture.Pixels(), picture.Stride() * static_cast<int>(sizeof(uint32_t)));
    }
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const LetterboxRect box = ComputeLetterbox(width, height, fill_);
    const SDL_Rect target = {box.x, box.y, box.width, box.height};
    // Below its own size the picture is blended, not sampled, so that its text stays legible.
    const bool shrunk = box.width < Framebuffer::kWidth;
    if (shrunk != smooth_) {
        smooth_ = shrunk;
        SDL_SetTextureScaleMode(texture_, shrunk ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    // Black bars only where the picture leaves the window uncovered: clearing a window that the
    // copy covers anyway costs the software renderer a pass over every pixel.
    if (box.x > 0 || box.y > 0 || box.width < width || box.height < height) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
    LendTexture(picture);
}

void SdlWindow::ToggleFullscreen() { SetFullscreen(!Fullscreen()); }

void SdlWindow::SetFullscreen(bool on) {
    if (window_ == nullptr || on == Fullscreen()) {
        return;
    }
    if (on) {
        SDL_GetWindowSize(window_, &windowed_width_, &windowed_height_);
    }
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!on) {
        // Without a window manager the window keeps the desktop's size, and the picture stays
        // scaled up and cut off, until it is told its old size again.
        SDL_SetWindowSize(window_, windowed_width_, windowed_height_);
    }
}

bool SdlWindow::Fullscreen() const {
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

int SdlWindow::RefreshRate() const {
    SDL_DisplayMode mode;
    if (window_ == nullptr || SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) != 0) {
        return 0;
    }
    return mode.refresh_rate;
}

bool SdlWindow::SetVsync(bool on) { return renderer_ != nullptr && SDL_RenderSetVSync(renderer_, on ? 1 : 0) == 0; }
