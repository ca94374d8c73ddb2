// The key snapshot: keyboard plus every game controller plugged in, merged.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

class SdlInput {
public:
    ~SdlInput() { Close(); }

    // Opens or closes a controller on SDL_CONTROLLERDEVICEADDED / REMOVED and notes key presses;
    // other events are ignored. SDL reports the controllers present at start-up as added.
    void HandleEvent(const SDL_Event& event);
    // A key is down when the keyboard or any controller holds it, or when it was pressed since the
    // last Read: a tap shorter than a frame still shows in one snapshot.
    void Read(uint8_t keys[KEY_STATE_SIZE]);
    void Close();

private:
    std::vector<SDL_GameController*> pads_;
    std::array<Uint8, SDL_NUM_SCANCODES> pressed_{};
};
