// Keyboard and controller state mapped into the scan-code snapshot.
#include "platform/sdl_keymap.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

namespace {

using Snapshot = std::array<uint8_t, KEY_STATE_SIZE>;

// Lists the held codes in ascending order. It also fails the test on any value other than 0 or 1,
// so the mappers must write exactly 1.
std::vector<int> HeldCodes(const Snapshot& keys) {
    std::vector<int> held;
    for (int i = 0; i < KEY_STATE_SIZE; ++i) {
        if (keys[i] != 0) {
            EXPECT_EQ(keys[i], 1) << "code " << i;
            held.push_back(i);
        }
    }
    return held;
}

Snapshot FromKeyboard(std::initializer_list<SDL_Scancode> held) {
    // The array has one zero-filled entry per SDL scancode, the same shape that
    // SDL_GetKeyboardState returns.
    std::array<Uint8, SDL_NUM_SCANCODES> state{};
    for (SDL_Scancode code : held) {
        state[code] = 1;
    }
    Snapshot keys{};
    // Because keys starts zeroed, every held code comes from the state alone.
    AddKeyboardKeys(state.data(), SDL_NUM_SCANCODES, keys.data());
    return keys;
}

TEST(Keymap, GameKeysAndSomeOthersHaveTheirScanCodes) {
    // An expected value of 0 means the key has no place in the snapshot.
    const std::pair<SDL_Scancode, int> cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_T, 0x14},    {SDL_SCANCODE_P, 0x19},
        {SDL_SCANCODE_Z, 0x2C},      {SDL_SCANCODE_X, 0x2D},    {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_LEFT, 0xCB},   {SDL_SCANCODE_RIGHT, 0xCD}, {SDL_SCANCODE_DOWN, 0xD0},
        {SDL_SCANCODE_A, 0x1E},      {SDL_SCANCODE_SPACE, 0x39}, {SDL_SCANCODE_LSHIFT, 0x2A},
        {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_F1, 0x3B},   {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_DELETE, 0xD3},
        {SDL_SCANCODE_F11, 0},        // the platform's fullscreen key
        {SDL_SCANCODE_AC_BACK, 0},    // no place in the snapshot
        {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const auto& [scancode, code] : cases) {
        EXPECT_EQ(ScanCodeOf(scancode), code) << SDL_GetScancodeName(scancode);
    }
}

TEST(Keymap, NoTwoKeysShareACode) {
    std::map<int, SDL_Scancode> owner;
    // Every scancode index is mapped, including unnamed gaps, and codes of 0 are skipped. A second
    // key with the same code makes emplace fail, and it->second then names the first owner.
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        const int code = ScanCodeOf(static_cast<SDL_Scancode>(s));
        if (code == 0) {
            continue;
        }
        const auto [it, inserted] = owner.emplace(code, static_cast<SDL_Scancode>(s));
        EXPECT_TRUE(inserted) << SDL_GetScancodeName(static_cast<SDL_Scancode>(s)) << " and "
                              << SDL_GetScancodeName(it->second) << " share " << code;
    }
    // More than 90 keys must map, so the check cannot pass on an almost empty table.
    EXPECT_GT(owner.size(), 90u);
}

TEST(Keymap, KeyboardStateFillsTheSnapshot) {
    EXPECT_EQ(HeldCodes(FromKeyboard({})), std::vector<int>{});
    EXPECT_EQ(HeldCodes(FromKeyboard({SDL_SCANCODE_Z, SDL_SCANCODE_LEFT})), (std::vector<int>{0x2C, 0xCB}));
    EXPECT_EQ(HeldCodes(FromKeyboard({SDL_SCANCODE_RETURN})), std::vector<int>{0x1C});
    // Alt+Enter and F11 toggle fullscreen and never reach the game; Alt alone does.
    EXPECT_EQ(HeldCodes(FromKeyboard({SDL_SCANCODE_LALT, SDL_SCANCODE_RETURN})), std::vector<int>{0x38});
    // With right Alt, keypad Enter is dropped just as Enter is. Only right Alt's own code remains.
    EXPECT_EQ(HeldCodes(FromKeyboard({SDL_SCANCODE_RALT, SDL_SCANCODE_KP_ENTER})), std::vector<int>{0xB8});
    EXPECT_EQ(HeldCodes(FromKeyboard({SDL_SCANCODE_F11, SDL_SCANCODE_UP})), std::vector<int>{0xC8});
}

TEST(Keymap, KeyboardAddsToTheSnapshotAndReadsNoFurtherThanTheState) {
    Snapshot keys{};
    // The preset entry must survive, because AddKeyboardKeys only sets entries and never clears
    // them.
    keys[0x19] = 1;
    Uint8 short_state[SDL_SCANCODE_Z + 1] = {};
    short_state[SDL_SCANCODE_Z] = 1;
    // Arrow keys lie beyond this short state and must not be read.
    AddKeyboardKeys(short_state, SDL_SCANCODE_Z + 1, keys.data());
    EXPECT_EQ(HeldCodes(keys), (std::vector<int>{0x19, 0x2C}));
}

// Builds a pad with the given buttons held and the left stick at (x, y). The stick defaults to the
// centre.
PadState Pad(std::initializer_list<SDL_GameControllerButton> buttons, int x = 0, int y = 0) {
    PadState pad{};
    for (SDL_GameControllerButton b : buttons) {
        pad.buttons[b] = true;
    }
    pad.left_x = x;
    pad.left_y = y;
    return pad;
}

TEST(Keymap, ControllerActsAsTheGameKeys) {
    // In the stick rows the dead-zone edge is 16384: ±16383 gives nothing, while ±16384 gives a
    // direction. Negative y means up. A d-pad and stick pointing the same way give one entry.
    // Expected lists are in ascending code order, to match HeldCodes.
    const struct {
        const char* name;
        PadState pad;
        std::vector<int> held;
    } cases[] = {
        {"at rest", Pad({}), {}},
        {"d-pad up", Pad({SDL_CONTROLLER_BUTTON_DPAD_UP}), {KEY_UP}},
        {"d-pad down", Pad({SDL_CONTROLLER_BUTTON_DPAD_DOWN}), {KEY_DOWN}},
        {"d-pad left", Pad({SDL_CONTROLLER_BUTTON_DPAD_LEFT}), {KEY_LEFT}},
        {"d-pad right", Pad({SDL_CONTROLLER_BUTTON_DPAD_RIGHT}), {KEY_RIGHT}},
        {"A fires", Pad({SDL_CONTROLLER_BUTTON_A}), {KEY_Z}},
        {"B slows", Pad({SDL_CONTROLLER_BUTTON_B}), {KEY_X}},
        {"Start pauses", Pad({SDL_CONTROLLER_BUTTON_START}), {KEY_P}},
        {"Back to the menu", Pad({SDL_CONTROLLER_BUTTON_BACK}), {KEY_T}},
        {"unused buttons", Pad({SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_GUIDE}), {}},
        {"stick inside the dead zone", Pad({}, -16383, 16383), {}},
        {"stick at the dead zone", Pad({}, -16384, 16384), {KEY_LEFT, KEY_DOWN}},
        {"stick full right and up", Pad({}, 32767, -32768), {KEY_UP, KEY_RIGHT}},
        {"stick and d-pad together", Pad({SDL_CONTROLLER_BUTTON_DPAD_LEFT}, -32768, 0), {KEY_LEFT}},
        {"A while moving", Pad({SDL_CONTROLLER_BUTTON_A}, 0, 20000), {KEY_Z, KEY_DOWN}},
    };
    for (const auto& c : cases) {
        Snapshot keys{};
        AddPadKeys(c.pad, keys.data());
        EXPECT_EQ(HeldCodes(keys), c.held) << c.name;
    }
}

TEST(Keymap, ControllerMergesWithTheKeyboard) {
    Snapshot keys = FromKeyboard({SDL_SCANCODE_X});
    AddPadKeys(Pad({SDL_CONTROLLER_BUTTON_A}), keys.data());
    // A pad at rest, merged after one holding A, must clear neither KEY_Z nor the keyboard's X,
    // because AddPadKeys only adds.
    AddPadKeys(Pad({}), keys.data());
    EXPECT_EQ(HeldCodes(keys), (std::vector<int>{KEY_Z, KEY_X}));
}

}  // namespace
