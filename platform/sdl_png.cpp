// PNG encoding through libpng, written and flushed to disk before it is called complete.
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/sdl_screenshot.h"

namespace {

// libpng reports errors by longjmp; nothing with a destructor may live between setjmp and the calls.
bool Encode(FILE* file, const std::vector<png_bytep>& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, Framebuffer::kWidth, Framebuffer::kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePng(const Framebuffer& picture, const std::string& path) {
    std::vector<png_byte> rgb(static_cast<size_t>(Framebuffer::kWidth) * Framebuffer::kHeight * 3);
    png_byte* out = rgb.data();
    for (int y = 0; y < Framebuffer::kHeight; ++y) {
        for (int x = 0; x < Framebuffer::kWidth; ++x, out += 3) {
            const uint32_t color = picture.ColorAt(x, y);
            out[0] = static_cast<png_byte>(color >> 16);
            out[1] = static_cast<png_byte>(color >> 8);
            out[2] = static_cast<png_byte>(color);
        }
    }
    std::vector<png_bytep> rows(Framebuffer::kHeight);
    for (int y = 0; y < Framebuffer::kHeight; ++y) rows[y] = &rgb[static_cast<size_t>(y) * Framebuffer::kWidth * 3];
    FILE* file = std::fopen(path.c_str(), "wbx");
    if (file == nullptr) return false;
    // The first failure's errno is the one to report (a full disk says so), not a later step's.
    int first_error = 0;
    auto step = [&](bool ok) {
        if (!ok && first_error == 0) first_error = errno != 0 ? errno : EIO;
    };
    errno = 0;
    step(Encode(file, rows));
    step(std::fflush(file) == 0);
    step(fsync(fileno(file)) == 0);
    step(std::fclose(file) == 0);
    if (first_error == 0) return true;
    std::remove(path.c_str());
    errno = first_error;
    return false;
}

