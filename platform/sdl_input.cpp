// Controller hot-plugging and the merged keyboard and controller snapshot.
#include "platform/sdl_input.h"

#include <algorithm>
#include <cstring>

#include "platform/sdl_keymap.h"

// Key presses are kept twice: latched in pressed_ so that a tap released before the next Read
// still shows in one snapshot, and queued for TakeKeyPress. Only the first press counts, so
// auto-repeat adds nothing, and only keys with a scan code are queued.
void SdlInput::HandleEvent(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN) {
        // The bound keeps the scan code a valid index into pressed_, which has SDL_NUM_SCANCODES
        // entries.
        if (event.key.keysym.scancode < SDL_NUM_SCANCODES) {
            pressed_[event.key.keysym.scancode] = 1;
        }
        const uint8_t code = ScanCodeOf(event.key.keysym.scancode);
        if (event.key.repeat == 0 && code != 0) {
            // With 32 presses waiting, the oldest is dropped, so the newest burst survives.
            if (key_presses_.size() == kPressQueueSize) key_presses_.pop_front();
            key_presses_.push_back(code);
        }
    } else if (event.type == SDL_CONTROLLERBUTTONDOWN) {
        if (button_presses_.size() == kPressQueueSize) button_presses_.pop_front();
        button_presses_.push_back(event.cbutton.button);
    } else if (event.type == SDL_CONTROLLERDEVICEADDED) {
        // For an added device, which is a device index; for a removed one, it is an instance ID.
        SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which);
        if (pad == nullptr) {
            return;
        }
        // Opening a controller that is already open returns the same one with one more reference.
        if (std::find(pads_.begin(), pads_.end(), pad) != pads_.end()) {
            // Closing here drops the extra reference, so pads_ keeps one entry and one reference
            // per controller.
            SDL_GameControllerClose(pad);
            return;
        }
        pads_.push_back(pad);
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.cdevice.which);
        auto it = std::find(pads_.begin(), pads_.end(), pad);
        if (pad != nullptr && it != pads_.end()) {
            SDL_GameControllerClose(pad);
            pads_.erase(it);
        }
    }
}

// The live keyboard and the latched presses are merged into physical keys, which the bindings then
// turn into game keys. Each pad only sets further keys on top.
void SdlInput::Read(uint8_t keys[KEY_STATE_SIZE]) {
    uint8_t physical[KEY_STATE_SIZE] = {};
    int size = 0;
    const Uint8* state = SDL_GetKeyboardState(&size);
    AddKeyboardKeys(state, size, physical);
    AddKeyboardKeys(pressed_.data(), SDL_NUM_SCANCODES, physical);
    // Cleared after merging, so each latched tap shows in exactly one snapshot.
    pressed_.fill(0);
    ApplyBindings(bindings_, physical, keys);
    for (SDL_GameController* pad : pads_) {
        PadState pad_state{};
        for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
            pad_state.buttons[button] =
                SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(button)) != 0;
        }
        pad_state.left_x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        pad_state.left_y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
        AddPadKeys(pad_state, bindings_, keys);
    }
}

bool SdlInput::TakeKeyPress(uint8_t& code) {
    if (key_presses_.empty()) return false;
    code = key_presses_.front();
    key_presses_.pop_front();
    return true;
}

bool SdlInput::TakeButtonPress(int& button) {
    if (button_presses_.empty()) return false;
    button = button_presses_.front();
    button_presses_.pop_front();
    return true;
}

// Safe to repeat, as the destructor does, because pads_ is emptied after each pad is closed.
void SdlInput::Close() {
    pressed_.fill(0);
    key_presses_.clear();
    button_presses_.clear();
    for (SDL_GameController* pad : pads_) {
        SDL_GameControllerClose(pad);
    }
    pads_.clear();
}
