// settings.ini: lenient reading line by line, atomic writing, and a damaged file kept aside.
#include "run/setup/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/key_names.h"
#include "core/atomic_file.h"
#include "core/lines.h"
#include "core/numbers.h"
#include "core/text_file.h"

const char* const DEFAULT_SCORE_SERVER = "https://scores.vandrel.invalid";

// The length cap is tested first, so an address over MAX_SERVER_ADDRESS is refused before any
// scan. The scheme prefix must begin the string, and the address must have at least one character
// after it.
bool IsServerAddress(const std::string& address) {
    if (address.size() > MAX_SERVER_ADDRESS) return false;
    size_t host = 0;
    if (address.rfind("http://", 0) == 0) host = std::strlen("http://");
    if (address.rfind("https://", 0) == 0) host = std::strlen("https://");
    if (host == 0 || address.size() == host) return false;
    // The scan covers the prefix too and refuses space, control characters, DEL and every byte
    // above ASCII.
    for (char c : address) {
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
    }
    return true;
}

bool IsPlayerNameText(const std::string& name) {
    // An empty name is refused here; TakeSetting lets "" through on its own. For example,
    // "ace-1.x" passes and "a b" fails at the space.
    if (name.empty() || name.size() > MAX_PLAYER_NAME_LENGTH) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

namespace {

// A file larger than this is treated as unreadable by LoadSettings and moved aside, not parsed.
constexpr size_t MAX_SETTINGS_BYTES = 64 * 1024;
constexpr size_t MAX_SHOWN = 40;

// Entry i names action slot i of bindings.keys, and FormatSettings and TakeSetting both rely on
// that order. Reordering these names renames the slots in the file.
const char* const kKeyFields[KEY_ACTION_COUNT] = {
    "key_up", "key_down", "key_left", "key_right", "key_fire", "key_slow", "key_pause", "key_back",
};
const char* const kPadFields[PAD_ACTION_COUNT] = {"pad_fire", "pad_slow", "pad_pause", "pad_back"};

// Stripping '\r' lets files with CRLF line ends parse. A line made only of blanks becomes "",
// which ParseSettings skips.
std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// Text from the file echoed in a message: cut short, control characters replaced.
std::string Shown(const std::string& text) {
    std::string shown = text.substr(0, MAX_SHOWN);
    for (char& c : shown) {
        // Only bytes below 0x20 and DEL become '?'. The cast keeps bytes of 0x80 and above as they
        // are.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return shown;
}

bool ParseVolume(const std::string& value, int& volume) {
    uint64_t number = 0;
    // ParseWholeNumber gets VOLUME_MAX as its bound. The step test then refuses values off the
    // grid: "40" is taken, while "35" fails because 35 % 10 is 5.
    if (!ParseWholeNumber(value, VOLUME_MAX, number) || number % VOLUME_STEP != 0) return false;
    volume = static_cast<int>(number);
    return true;
}

bool ParseReplaysKept(const std::string& value, int& kept) {
    uint64_t number = 0;
    // Zero is refused, so at least one replay is always kept.
    if (!ParseWholeNumber(value, MAX_REPLAYS_KEPT, number) || number < 1) return false;
    kept = static_cast<int>(number);
    return true;
}

bool ParseSwitch(const std::string& value, bool& on) {
    if (value == "yes" || value == "on" || value == "true" || value == "1") {
        on = true;
    } else if (value == "no" || value == "off" || value == "false" || value == "0") {
        on = false;
    } else {
        return false;
    }
    return true;
}

// Takes one "key = value" pair into settings; false when the key is unknown or the value bad.
bool TakeSetting(const std::string& key, const std::string& value, Settings& settings, bool& known) {
    // known starts true and is cleared only at the end, when no key matched. A bad value for a
    // known key is therefore reported as a bad value, not as an unknown key.
    known = true;
    if (key == "music_volume") return ParseVolume(value, settings.music_volume);
    if (key == "effects_volume") return ParseVolume(value, settings.effects_volume);
    if (key == "fullscreen") return ParseSwitch(value, settings.fullscreen);
    if (key == "ask_before_quit") return ParseSwitch(value, settings.ask_before_quit);
    if (key == "hitbox_when_slow") return ParseSwitch(value, settings.hitbox_when_slow);
    if (key == "replays_kept") return ParseReplaysKept(value, settings.replays_kept);
    if (key == "online_scores") return ParseSwitch(value, settings.online_scores);
    if (key == "score_server") {
        if (!IsServerAddress(value)) return false;
        settings.score_server = value;
        return true;
    }
    if (key == "player_name") {
        // An empty value is allowed and stored as "", which the header reserves for the login
        // name.
        if (!value.empty() && !IsPlayerNameText(value)) return false;
        settings.player_name = value;
        return true;
    }
    if (key == "scaling") {
        if (value != "sharp" && value != "fill") return false;
        // The test above leaves only "sharp" or "fill", so anything other than "fill" here is
        // "sharp".
        settings.scaling = value == "fill" ? Scaling::FILL : Scaling::SHARP;
        return true;
    }
    if (key == "frame_pace") {
        if (value != "designed" && value != "display") return false;
        settings.pace = value == "display" ? FramePace::DISPLAY : FramePace::DESIGNED;
        return true;
    }
    for (int i = 0; i < KEY_ACTION_COUNT; ++i) {
        if (key != kKeyFields[i]) continue;
        uint8_t code = 0;
        // The value must be a key name that KeyByName knows and that is not reserved. On failure
        // the slot keeps its earlier value.
        if (!KeyByName(value, code) || IsReservedKey(code)) return false;
        settings.bindings.keys[i] = code;
        return true;
    }
    for (int i = 0; i < PAD_ACTION_COUNT; ++i) {
        if (key != kPadFields[i]) continue;
        int button = 0;
        if (!ButtonByName(value, button) || IsReservedButton(button)) return false;
        settings.bindings.pad[i] = static_cast<uint8_t>(button);
        return true;
    }
    // Reached only when no key name matched.
    known = false;
    return false;
}

}  // namespace

bool operator==(const Settings& a, const Settings& b) {
    // Bindings are compared byte for byte with memcmp; every other member is compared field by
    // field.
    return a.music_volume == b.music_volume && a.effects_volume == b.effects_volume &&
           a.fullscreen == b.fullscreen && a.scaling == b.scaling && a.pace == b.pace &&
           a.replays_kept == b.replays_kept && a.online_scores == b.online_scores &&
           a.score_server == b.score_server && a.player_name == b.player_name &&
           a.ask_before_quit == b.ask_before_quit && a.hitbox_when_slow == b.hitbox_when_slow &&
           std::memcmp(&a.bindings, &b.bindings, sizeof a.bindings) == 0;
}

std::string FormatSettings(const Settings& settings) {
    std::string text = "# Vandrel settings; the game rewrites this file when a setting changes.\n";
    // Each call appends one "key = value" line to text, which the lambda captures by reference.
    auto line = [&](const char* key, const std::string& value) { text += std::string(key) + " = " + value + "\n"; };
    line("music_volume", std::to_string(settings.music_volume));
    line("effects_volume", std::to_string(settings.effects_volume));
    line("fullscreen", settings.fullscreen ? "yes" : "no");
    line("scaling", settings.scaling == Scaling::FILL ? "fill" : "sharp");
    line("frame_pace", settings.pace == FramePace::DISPLAY ? "display" : "designed");
    // Names come from KeyName and ButtonName, so ParseSettings can turn them back into the same
    // codes through KeyByName and ButtonByName.
    for (int i = 0; i < KEY_ACTION_COUNT; ++i) line(kKeyFields[i], KeyName(settings.bindings.keys[i]));
    for (int i = 0; i < PAD_ACTION_COUNT; ++i) line(kPadFields[i], ButtonName(settings.bindings.pad[i]));
    line("replays_kept", std::to_string(settings.replays_kept));
    line("online_scores", settings.online_scores ? "on" : "off");
    line("score_server", settings.score_server);
    line("player_name", settings.player_name);
    line("ask_before_quit", settings.ask_before_quit ? "yes" : "no");
    line("hitbox_when_slow", settings.hitbox_when_slow ? "yes" : "no");
    return text;
}

// Settings start at their defaults, and each accepted line overwrites one field. With a duplicate
// key, the last valid value wins, and a bad later value leaves the earlier one in place.
Settings ParseSettings(const std::string& text, std::vector<std::string>& problems) {
    Settings settings;
    int number = 0;
    std::string unused;
    // No line is too long here: the file's own cap bounds them, and a bad line is named, not fatal.
    ForEachLineOfText(text, text.size(), [&](const std::string& raw, std::string&) {
        // Blank and comment lines are counted too, so "line N" in a message matches the file.
        ++number;
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') return true;
        const std::string where = "line " + std::to_string(number) + ": ";
        // Only the first '=' splits the line, so a value such as a server address with a query may
        // itself contain '='.
        size_t equals = line.find('=');
        if (equals == std::string::npos) {
            problems.push_back(where + "no '=' in '" + Shown(line) + "'");
            return true;
        }
        const std::string key = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        bool known = false;
        if (!TakeSetting(key, value, settings, known)) {
            problems.push_back(where + (known ? "bad value '" + Shown(value) + "' for " + key
                                              : "unknown key '" + Shown(key) + "'"));
        }
        return true;
    }, unused);
    // Two actions on one key cannot be told apart: such a set of bindings is not used at all.
    const Bindings defaults = DefaultBindings();
    // The loaded keys are tested together with the default buttons, so the loaded buttons play no
    // part in this test.
    Bindings keys_only = defaults;
    std::memcpy(keys_only.keys, settings.bindings.keys, sizeof keys_only.keys);
    // Only the keys fall back here. Valid button lines stay as they were read.
    if (!BindingsValid(keys_only)) {
        problems.push_back("one key bound to two actions; default keys used");
        std::memcpy(settings.bindings.keys, defaults.keys, sizeof defaults.keys);
    }
    // This check runs after any key reset. On failure only the pad slots are replaced.
    if (!BindingsValid(settings.bindings)) {
        problems.push_back("one button bound to two actions; default buttons used");
        std::memcpy(settings.bindings.pad, defaults.pad, sizeof defaults.pad);
    }
    return settings;
}

std::string SettingsPath() { return "settings.ini"; }

Settings LoadSettings(const std::string& path) {
    std::string text, why;
    bool too_large = false;
    // too_large is set when the file exceeds MAX_SETTINGS_BYTES.
    const bool read = ReadFileText(path, MAX_SETTINGS_BYTES, text, too_large, why);
    // A missing file is the first-run case: defaults, no message, and nothing renamed.
    if (!read && errno == ENOENT) return Settings();
    // A NUL byte marks the text as not a settings file, just as an unreadable or oversized file
    // is.
    if (!read || too_large || text.find('\0') != std::string::npos) {
        // A pipe, a device or a folder in its place is not ours to move.
        const bool regular = read || (errno != EISDIR && errno != EINVAL);
        const std::string backup = path + ".bak";
        // kept is false if the node is not a regular file or the rename fails, and the message
        // then says the file was left as it is. A folder named like the file, for example, gives
        // EISDIR and is not moved.
        const bool kept = regular && RenameOver(path, backup);
        std::fprintf(stderr, "vandrel: cannot read %s (%s); %s; default settings used\n", path.c_str(),
                     read ? "not a settings file" : why.c_str(), kept ? ("kept as " + backup).c_str() : "left as it is");
        return Settings();
    }
    std::vector<std::string> problems;
    Settings settings = ParseSettings(text, problems);
    if (!problems.empty()) {
        std::string message;
        for (const std::string& problem : problems) message += (message.empty() ? "" : "; ") + problem;
        std::fprintf(stderr, "vandrel: %s: %s; defaults used for those\n", path.c_str(), message.c_str());
    }
    return settings;
}

bool SaveSettings(const std::string& path, const Settings& settings) {
    // The flag lives for the whole process and is never cleared. Later failures still return
    // false, but silently, even after a save in between has worked.
    static bool reported = false;  // a read-only folder is said once, not at every change
    if (WriteFileAtomically(path, FormatSettings(settings))) return true;
    if (reported) return false;
    reported = true;
    std::fprintf(stderr, "vandrel: cannot save %s (%s); settings are kept for this run only\n", path.c_str(),
                 std::strerror(errno));
    return false;
}
