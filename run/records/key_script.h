// Key scripts: which game keys are held from which main-loop pass on.
#pragma once

#include <cstddef>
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

// A script file or a replay is never longer than this, and none of its lines longer than that:
// reading one needs memory in proportion to these, whatever the file holds.
constexpr size_t MAX_SCRIPT_BYTES = size_t(64) << 20;
constexpr size_t MAX_SCRIPT_LINE = 4096;

// Reads "FRAME KEY KEY ..." lines one at a time; '#' lines and blank lines are skipped.
class KeyScriptReader {
public:
    // One line without its '\n'. False on a malformed line, with error naming it, e.g.
    // "line 4: unknown key 'Q'".
    bool Line(const std::string& line, std::string& error);
    KeyScript Take() { return std::move(script_); }

private:
    KeyScript script_;
    int64_t line_no_ = 0;
};

// The whole of a script from text, or from the file at path (errors then name the file).
bool ParseKeyScript(const std::string& text, KeyScript& script, std::string& error);
bool ReadKeyScriptFile(const std::string& path, KeyScript& script, std::string& error);

// "UP Z" style list of the keys in set, or "" for none.
std::string KeySetNames(KeySet keys);
KeySet KeySetFromSnapshot(const uint8_t keys[KEY_STATE_SIZE]);
void KeySetToSnapshot(KeySet keys, uint8_t snapshot[KEY_STATE_SIZE]);
