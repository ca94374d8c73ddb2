// The key snapshot: keyboard plus every game controller plugged in, merged.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/platform.h"

class SdlInput {
public:
    ~SdlInput() { Close(); }

    // Opens or closes a controller on SDL_CONTROLLERDEVICEADDED / REMOVED; other events are ignored.
    // SDL reports the controllers present at start-up through the same event.
    void HandleEvent(const SDL_Event& event);
    // A key is down when the keyboard or any controller holds it. Reads state pumped by SDL's events.
    void Read(uint8_t keys[KEY_STATE_SIZE]) const;
    void Close();

private:
    std::vector<SDL_GameController*> pads_;
};
