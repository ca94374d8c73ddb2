// Key script parsing and the key sets it yields.
#include "run/records/key_script.h"

#include <cstring>

#include "core/lines.h"
#include "core/numbers.h"

// The two tables run in parallel, and the index they share is also the bit of a KeySet, so the
// fifth name, "Z", stands for bit 4 (value 16).
const char* const script_key_names[SCRIPT_KEY_COUNT] = {"UP", "DOWN", "LEFT", "RIGHT", "Z", "X", "P", "T", "ESC"};
const uint8_t script_key_codes[SCRIPT_KEY_COUNT] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_Z,
                                                    KEY_X,  KEY_P,    KEY_T,    KEY_ESCAPE};

namespace {
// The bound handed to ParseWholeNumber for frame numbers; it lies far below INT64_MAX, so the cast
// to int64_t further down stays non-negative.
constexpr uint64_t MAX_PASS = UINT64_C(1) << 62;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only spaces and tabs split words, and runs of them yield no empty words, so "  12\tUP  Z " gives
// {"12", "UP", "Z"}.
std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The match is exact and case-sensitive, so "up" gives -1.
int KeyIndex(const std::string& word) {
    for (int i = 0; i < SCRIPT_KEY_COUNT; ++i) {
        if (word == script_key_names[i]) return i;
    }
    return -1;
}

// Words shown in messages are cut short and stripped of control characters.
std::string Printable(const std::string& word) {
    std::string out;
    // Bytes outside printable ASCII, high bytes included, become '?', and only the first 24 are
    // kept.
    for (char c : word.substr(0, 24)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
    return word.size() > 24 ? out + "..." : out;
}
}  // namespace

KeySet KeyScript::KeysAt(int64_t pass) {
    while (cursor_ < lines.size() && lines[cursor_].pass <= pass) ++cursor_;
    return cursor_ == 0 ? 0 : lines[cursor_ - 1].keys;
}

bool KeyScriptReader::Line(const std::string& text, std::string& error) {
    ++line_no_;
    std::string line = text;
    // Dropping a trailing '\r' lets files with CRLF line ends read the same.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> words = SplitWords(line);
    // A first word is never empty, and any word starting with '#' makes the whole line a comment,
    // so "#note" counts as one too.
    if (words.empty() || words[0][0] == '#') return true;

    // line_no_ counts every line, blank and comment lines included, so the number matches the
    // line's place in the text.
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(line_no_) + ": " + why;
        return false;
    };
    uint64_t number = 0;
    if (!ParseWholeNumber(words[0], MAX_PASS, number)) {
        return fail("'" + Printable(words[0]) + "' is not a frame number");
    }
    const int64_t pass = static_cast<int64_t>(number);
    // Frames must strictly increase, and a repeated frame is refused; KeysAt's forward-only cursor
    // relies on this order.
    if (!script_.lines.empty() && pass <= script_.lines.back().pass) {
        return fail("frame " + std::to_string(pass) + " does not come after frame " +
                    std::to_string(script_.lines.back().pass));
    }
    KeySet keys = 0;
    // A frame with no keys is still kept, with keys 0, and releases every key from that frame on.
    for (size_t i = 1; i < words.size(); ++i) {
        int key = KeyIndex(words[i]);
        if (key < 0) return fail("unknown key '" + Printable(words[i]) + "' (keys: UP DOWN LEFT RIGHT Z X P T ESC)");
        keys |= static_cast<KeySet>(1u << key);
    }
    script_.lines.push_back({pass, keys});
    return true;
}

bool ParseKeyScript(const std::string& text, KeyScript& script, std::string& error) {
    KeyScriptReader reader;
    bool ok = ForEachLineOfText(
        text, MAX_SCRIPT_LINE, [&](const std::string& line, std::string& why) { return reader.Line(line, why); },
        error);
    // The lines read so far are handed over even when ok is false.
    script = reader.Take();
    return ok;
}

bool ReadKeyScriptFile(const std::string& path, KeyScript& script, std::string& error) {
    KeyScriptReader reader;
    bool ok = ForEachLineOfFile(
        path, MAX_SCRIPT_BYTES, MAX_SCRIPT_LINE,
        [&](const std::string& line, std::string& why) { return reader.Line(line, why); }, error);
    script = reader.Take();
    return ok;
}

// The names come in table order, not script order, so a set of 0x11 gives "UP Z".
std::string KeySetNames(KeySet keys) {
    std::string names;
    for (int i = 0; i < SCRIPT_KEY_COUNT; ++i) {
        if ((keys & (1u << i)) == 0) continue;
        if (!names.empty()) names += ' ';
        names += script_key_names[i];
    }
    return names;
}

// Only the nine script keys are looked at. Any non-zero entry counts as held.
KeySet KeySetFromSnapshot(const uint8_t keys[KEY_STATE_SIZE]) {
    KeySet set = 0;
    for (int i = 0; i < SCRIPT_KEY_COUNT; ++i) {
        if (keys[script_key_codes[i]] != 0) set |= static_cast<KeySet>(1u << i);
    }
    return set;
}

void KeySetToSnapshot(KeySet keys, uint8_t snapshot[KEY_STATE_SIZE]) {
    // The whole snapshot is cleared first, so every key outside the set reads as released.
    std::memset(snapshot, 0, KEY_STATE_SIZE);
    for (int i = 0; i < SCRIPT_KEY_COUNT; ++i) {
        if ((keys & (1u << i)) != 0) snapshot[script_key_codes[i]] = 1;
    }
}
