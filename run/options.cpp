// Command-line parsing for the runner's options.
#include "run/options.h"

#include <cstring>

const char* const USAGE =
    "usage: vandrel [--headless] [--seed N] [--input FILE] [--frames N] [--trace FILE|-] [--dump PASS]\n"
    "               [--replay FILE [--take-over PASS]] [--fullscreen | --windowed]\n"
    "  --headless      no window or sound; virtual time, as fast as the machine allows\n"
    "  --seed N        seed the random stream with N (0 ... 4294967295) instead of the clock\n"
    "  --input FILE    hold keys from a key script instead of the keyboard\n"
    "  --frames N      end as if the window were closed after N passes\n"
    "  --trace FILE    write one state line per pass to FILE (- for standard output)\n"
    "  --dump PASS     list every object after that pass on standard error\n"
    "  --replay FILE   play back a recorded run, such as last_replay.txt or a file of replays/\n"
    "  --take-over PASS  play the replay up to that pass, then carry on as a practice run\n"
    "  --fullscreen    start in fullscreen for this run, whatever settings.ini says\n"
    "  --windowed      start in a window for this run\n";

namespace {
// Accepts only plain decimal digits: no sign, space or empty text, though leading zeros pass
// ("007" gives 7). Twenty characters is the length of the largest uint64_t, so longer text is
// refused before any arithmetic.
bool ParseUnsigned(const char* text, uint64_t max, uint64_t& value) {
    size_t n = std::strlen(text);
    if (n == 0 || n > 20) return false;
    value = 0;
    for (size_t i = 0; i < n; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        // Overflow test without overflowing: value * 10 + digit <= max exactly when value <= (max
        // - digit) / 10. With max 4294967295 and "429496729" read, digit 5 gives 429496729 <=
        // 429496729 and is kept, but digit 6 gives 429496729 > 429496728 and is refused. It needs
        // max >= 9.
        if (value > (max - digit) / 10) return false;
        value = value * 10 + digit;
    }
    return true;
}

// An argument echoed in a message: cut short, with control characters that would break its line
// replaced.
std::string Shown(const std::string& arg) {
    // Bytes from 0x80 up are kept as they are. Only 0x00 to 0x1F and 0x7F become '?'.
    std::string shown = arg.substr(0, 40);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return shown;
}
}  // namespace

bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
    // Reset first, so an Options reused from an earlier parse carries none of its values in.
    options = Options();
    bool seen_input = false, seen_trace = false, seen_replay = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next word as the value whatever it looks like, even "--headless". Advancing i
        // here stops the outer loop from reading it as an option.
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        // Gets the flag set by this option's first use. The message names the option as it was
        // typed.
        auto once = [&](bool seen) {
            if (seen) error = arg + " is given twice";
            return !seen;
        };
        const char* v = nullptr;
        uint64_t number = 0;
        if (arg == "--headless") {
            if (!once(options.headless)) return false;
            options.headless = true;
        } else if (arg == "--fullscreen" || arg == "--windowed") {
            // Any value from 0 up means one of the two was already seen. That makes "--fullscreen
            // --fullscreen" an error as well.
            if (options.fullscreen >= 0) {
                error = "--fullscreen and --windowed are given together or twice";
                return false;
            }
            options.fullscreen = arg == "--fullscreen" ? 1 : 0;
        } else if (arg == "--help" || arg == "-h") {
            // Repeats are allowed, and parsing goes on, so an unknown option after --help still
            // fails.
            options.help = true;
        } else if (arg == "--seed") {
            // The repeat check comes before the value is read, so "--seed 1 --seed" is reported as
            // given twice.
            if (!once(options.has_seed) || !value(v)) return false;
            if (!ParseUnsigned(v, 4294967295u, number)) {
                error = "--seed takes a whole number from 0 to 4294967295";
                return false;
            }
            options.has_seed = true;
            options.seed = static_cast<uint32_t>(number);
        } else if (arg == "--take-over") {
            if (!once(options.has_take_over) || !value(v)) return false;
            // The cap of 2^62 keeps the cast to int64_t positive.
            if (!ParseUnsigned(v, UINT64_C(1) << 62, number)) {
                error = "--take-over takes a whole number of passes";
                return false;
            }
            options.has_take_over = true;
            options.take_over = static_cast<int64_t>(number);
        } else if (arg == "--frames" || arg == "--dump") {
            bool frames = arg == "--frames";
            if (!once(frames ? options.has_frames : options.has_dump) || !value(v)) return false;
            if (!ParseUnsigned(v, UINT64_C(1) << 62, number)) {
                error = arg + " takes a whole number of passes";
                return false;
            }
            (frames ? options.has_frames : options.has_dump) = true;
            (frames ? options.frames : options.dump) = static_cast<int64_t>(number);
        } else if (arg == "--input" || arg == "--trace" || arg == "--replay") {
            // The reference picks the flag for this option, so one branch serves all three.
            bool& seen = arg == "--input" ? seen_input : arg == "--trace" ? seen_trace : seen_replay;
            if (!once(seen) || !value(v)) return false;
            // An empty name is refused here, so later code can take an empty string as "not
            // given".
            if (*v == '\0') {
                error = arg + " needs a file name";
                return false;
            }
            seen = true;
            (arg == "--input" ? options.input : arg == "--trace" ? options.trace : options.replay) = v;
        } else {
            error = "unknown option '" + Shown(arg) + "'";
            return false;
        }
    }
    // These rules are checked after the loop, so the order of the words does not matter. "--replay
    // r --input k" is refused, while "--replay r --take-over 300 --input k" is accepted.
    if (!options.replay.empty() && (options.has_seed || (!options.input.empty() && !options.has_take_over))) {
        error = "--replay brings its own seed and keys; it does not go with --seed, nor --input without --take-over";
        return false;
    }
    if (options.has_take_over && options.replay.empty()) {
        error = "--take-over needs --replay";
        return false;
    }
    return true;
}
