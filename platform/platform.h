// The narrow interface between the game and the machine: window, drawing, keys, clock and sound.
#pragma once

#include <cstdint>

class Device;

constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
constexpr int KEY_STATE_SIZE = 256;

// Keyboard scan codes, the index space of the key snapshot.
enum KeyCode : uint8_t {
    KEY_ESCAPE = 0x01,
    KEY_T = 0x14,
    KEY_P = 0x19,
    KEY_Z = 0x2C,
    KEY_X = 0x2D,
    KEY_UP = 0xC8,
    KEY_LEFT = 0xCB,
    KEY_RIGHT = 0xCD,
    KEY_DOWN = 0xD0,
};

// The 31-bit millisecond clock wraps to 0 after this value.
constexpr int CLOCK_MASK = 0x7FFFFFFF;

// Milliseconds from earlier to later on the 31-bit clock, correct across its wrap to 0.
inline int ClockDiff(int later, int earlier) {
    return static_cast<int>((static_cast<unsigned>(later) - static_cast<unsigned>(earlier)) & CLOCK_MASK);
}

class Platform {
public:
    virtual ~Platform() = default;

    // Opens the window, graphics, input and sound. False (after one line on stderr) on failure.
    virtual bool Init() = 0;
    virtual void Shutdown() = 0;

    // Handles pending window events. Returns -1 once the window is closed, else 0.
    // While the window is minimised or unfocused it blocks until it is active again.
    virtual int ProcessMessage() = 0;

    // Milliseconds in 31 bits (0 ... 2147483647), wrapping to 0; only differences mean anything.
    virtual int Clock() = 0;
    // Gives up the CPU for about ms milliseconds; 0 means one short poll interval.
    virtual void Sleep(int ms) = 0;

    // One byte per scan code: 1 while the key is down, else 0.
    virtual void ReadKeyState(uint8_t keys[KEY_STATE_SIZE]) = 0;

    // Drawing on the 800 x 600 back buffer. Colours are 0xRRGGBB.
    // A box covers the pixels x1 <= x < x2, y1 <= y < y2; an outline is that area's 1-pixel border.
    virtual void ClearScreen() = 0;
    virtual void DrawBox(int x1, int y1, int x2, int y2, uint32_t color, bool fill) = 0;
    // A 1-pixel line from (x1, y1) towards (x2, y2), the end point left out.
    virtual void DrawLine(int x1, int y1, int x2, int y2, uint32_t color) = 0;
    // Text with its top left corner at (x, y) in the built-in monospace font.
    virtual void DrawText(int x, int y, uint32_t color, const char* text) = 0;
    // Shows the back buffer.
    virtual void Present() = 0;
    // False when nothing drawn is seen or recorded. The game then leaves its draw calls out, but
    // never what drawing changes in the game: the particles' colour draws, the grid's scroll.
    virtual bool WantsDrawing() const = 0;

    // Sound: a handle (>= 0) per loaded file, or -1 when it cannot be loaded.
    // Each play uses the handle's next buffer in turn, restarting it if it still sounds.
    virtual int LoadSound(const char* path, int buffers) = 0;
    virtual void PlaySound(int handle) = 0;
    // Silences every buffer of the handle. Handle -1 does nothing, as for PlaySound.
    virtual void StopSound(int handle) = 0;

    // The player's settings, key capture and screenshots; null where there is no real machine.
    virtual Device* GetDevice() { return nullptr; }
};

// The backend the game runs on; set once by the entry point (or a test) before GameMain.
Platform& Plat();
void SetPlatform(Platform* platform);
