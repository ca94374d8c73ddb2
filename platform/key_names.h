// Names of keyboard scan codes and controller buttons, as the settings file and screen show them.
#pragma once

#include <cstdint>
#include <string>

// The settings key: opens the settings screen from the menu and from the pause menu.
constexpr uint8_t KEY_SETTINGS = 0x3B;  // F1
constexpr uint8_t KEY_F11 = 0x57;
constexpr uint8_t KEY_F12 = 0x58;
constexpr uint8_t KEY_LEFT_ALT = 0x38;
constexpr uint8_t KEY_RIGHT_ALT = 0xB8;
// Keys of the replay screens.
constexpr uint8_t KEY_TAB = 0x0F;
constexpr uint8_t KEY_RETURN = 0x1C;
constexpr uint8_t KEY_PERIOD = 0x34;
constexpr uint8_t KEY_SPACE = 0x39;
constexpr uint8_t KEY_HOME = 0xC7;
constexpr uint8_t KEY_END = 0xCF;
constexpr uint8_t KEY_DELETE = 0xD3;

// "Z", "Space", "Left Shift" ...; nullptr for a code no key of the keyboard table produces.
const char* KeyName(uint8_t code);
// The code of a name (exact, as KeyName spells it); false when there is none.
bool KeyByName(const std::string& name, uint8_t& code);

// "A", "Start", "Left Shoulder" ...; nullptr outside 0 ... PAD_BUTTON_COUNT - 1.
const char* ButtonName(int button);
bool ButtonByName(const std::string& name, int& button);
