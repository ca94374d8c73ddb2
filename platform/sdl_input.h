// The key snapshot: keyboard plus every game controller plugged in, merged.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/bindings.h"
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

    // Physical keys and buttons as they stand for the game's keys from now on.
    void SetBindings(const Bindings& bindings) { bindings_ = bindings; }
    // Presses in the order they came, for the settings screen; see Device.
    bool TakeKeyPress(uint8_t& code);
    bool TakeButtonPress(int& button);

private:
    // Enough for any burst of typing between two frames; older presses give way.
    static constexpr size_t kPressQueueSize = 32;

    Bindings bindings_ = DefaultBindings();
    std::deque<uint8_t> key_presses_;
    std::deque<int> button_presses_;
    std::vector<SDL_GameController*> pads_;
    std::array<Uint8, SDL_NUM_SCANCODES> pressed_{};
};
