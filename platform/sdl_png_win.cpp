// PNG encoding on Windows through its own imaging component (WIC, in every Windows since Vista):
// the game ships no libpng or zlib there. Encoded in memory, then written to a new file and
// flushed to disk before it is called complete.
#include <windows.h>
#include <wincodec.h>

#include <cerrno>
#include <vector>

#include "core/windows_text.h"
#include "platform/sdl_screenshot.h"

namespace {

// Releases a COM object when it goes.
template <typename T>
struct Com {
    T* p = nullptr;
    ~Com() {
        if (p != nullptr) p->Release();
    }
    T* operator->() const { return p; }
};

// The picture as PNG bytes; false when the imaging component fails.
bool Encode(const Framebuffer& picture, std::vector<BYTE>& png) {
    // Rows of blue, green, red: WIC's 24-bit format.
    const UINT stride = Framebuffer::kWidth * 3;
    std::vector<BYTE> pixels(static_cast<size_t>(stride) * Framebuffer::kHeight);
    BYTE* out = pixels.data();
    for (int y = 0; y < Framebuffer::kHeight; ++y) {
        for (int x = 0; x < Framebuffer::kWidth; ++x, out += 3) {
            const uint32_t color = picture.ColorAt(x, y);
            out[0] = static_cast<BYTE>(color);
            out[1] = static_cast<BYTE>(color >> 8);
            out[2] = static_cast<BYTE>(color >> 16);
        }
    }
    Com<IWICImagingFactory> factory;
    Com<IStream> memory;
    Com<IWICBitmapEncoder> encoder;
    Com<IWICBitmapFrameEncode> frame;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    bool ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_PPV_ARGS(&factory.p))) &&
              SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &memory.p)) &&
              SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder.p)) &&
              SUCCEEDED(encoder->Initialize(memory.p, WICBitmapEncoderNoCache)) &&
              SUCCEEDED(encoder->CreateNewFrame(&frame.p, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
              SUCCEEDED(frame->SetSize(Framebuffer::kWidth, Framebuffer::kHeight)) &&
              SUCCEEDED(frame->SetPixelFormat(&format)) && IsEqualGUID(format, GUID_WICPixelFormat24bppBGR) &&
              SUCCEEDED(frame->WritePixels(Framebuffer::kHeight, stride, static_cast<UINT>(pixels.size()),
                                           pixels.data())) &&
              SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    HGLOBAL block = nullptr;
    ok = ok && SUCCEEDED(GetHGlobalFromStream(memory.p, &block));
    STATSTG stat = {};
    ok = ok && SUCCEEDED(memory->Stat(&stat, STATFLAG_NONAME));
    const void* bytes = ok ? GlobalLock(block) : nullptr;
    if (bytes == nullptr) return false;
    const BYTE* start = static_cast<const BYTE*>(bytes);
    png.assign(start, start + stat.cbSize.QuadPart);
    GlobalUnlock(block);
    return true;
}

}  // namespace

bool WritePng(const Framebuffer& picture, const std::string& path) {
    // COM for this thread, unless SDL or another part has it already (in any apartment).
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::vector<BYTE> png;
    const bool encoded = Encode(picture, png);
    if (SUCCEEDED(com)) CoUninitialize();
    if (!encoded) {
        errno = EIO;
        return false;
    }
    const std::wstring wide = WideText(path);
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ErrnoFromWindows(GetLastError());
        return false;
    }
    DWORD written = 0;
    bool ok = WriteFile(file, png.data(), static_cast<DWORD>(png.size()), &written, nullptr) &&
              written == png.size() && FlushFileBuffers(file);
    const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    ok = CloseHandle(file) && ok;
    if (ok) return true;
    DeleteFileW(wide.c_str());
    ErrnoFromWindows(error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT);
    return false;
}
