// Key scripts: which game keys are held from which main-loop pass on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// The keys a script can hold, as bits of a KeySet, in the order of their names.
constexpr int SCRIPT_KEY_COUNT = 9;
extern const char* const script_key_names[SCRIPT_KEY_COUNT];
extern const uint8_t script_key_codes[SCRIPT_KEY_COUNT];
using KeySet = uint16_t;

struct KeyScriptLine {
    int64_t pass;
    KeySet keys;
};

struct KeyScript {
    std::vector<KeyScriptLine> lines;  // passes strictly increasing
    // The keys held in the given pass; passes must be asked in non-decreasing order.
    KeySet KeysAt(int64_t pass);

private:
    size_t cursor_ = 0;
};

// Parses "FRAME KEY KEY ..." lines; '#' lines and blank lines are skipped. On a malformed line,
// returns false with error naming the line, e.g. "line 4: unknown key 'Q'".
bool ParseKeyScript(const std::string& text, KeyScript& script, std::string& error);

// "UP Z" style list of the keys in set, or "" for none.
std::string KeySetNames(KeySet keys);
KeySet KeySetFromSnapshot(const uint8_t keys[KEY_STATE_SIZE]);
void KeySetToSnapshot(KeySet keys, uint8_t snapshot[KEY_STATE_SIZE]);
