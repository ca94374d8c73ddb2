// Command-line parsing for the runner's options.
#include "run/setup/options.h"

#include <iterator>

#include "core/numbers.h"
#include "run/setup/settings.h"

// The forms listed here are the ones ParseOptions and ReadPracticeOptions accept; the combinations
// they refuse follow these lines.
const char* const USAGE =
    "usage: vandrel [REPLAY_FILE] [--fullscreen | --windowed] [--data-dir DIR] [--version]\n"
    "       vandrel [--server URL] [--name NAME] [--daily]\n"
    "       vandrel --submit FILE [--server URL] [--name NAME] [--data-dir DIR]\n"
    "       vandrel [--headless] --practice STAGE[:CLOCK] [--lives N] [--assist invincible,speed=P,hitbox]\n"
    "       vandrel --headless [--seed N] [--input FILE] [--frames N] [--trace FILE|-] [--dump PASS]\n"
    "               [--replay FILE [--take-over PASS]] [--list-stages]\n"
    "  REPLAY_FILE     watch a recorded run (a .vreplay file of replays/, or last_replay.txt)\n"
    "  --fullscreen    start in fullscreen for this run, whatever settings.ini says\n"
    "  --windowed      start in a window for this run\n"
    "  --data-dir DIR  keep scores, replays and every other per-user file in DIR\n"
    "                  (as VANDREL_DATA_DIR does)\n"
    "  --version       print the version and end\n"
    "  --server URL    the score server: this session sends its runs there (online scores on)\n"
    "  --name NAME     the player's name on the score server (else settings.ini's, else the login name)\n"
    "  --daily         play today's seed, fetched from the score server (the settings' or --server)\n"
    "  --submit FILE   send one run replay to the score server, wait for its verdict and print it\n"
    "                  (exit 0 listed, 1 refused, 2 unreachable)\n"
    "  --practice STAGE[:CLOCK]  begin with a practice run of that stage, from its start or from the\n"
    "                  wave starting at CLOCK (a clock value of the stage's; never a record)\n"
    "  --lives N       hits the practice run may take, 1 to 4 (4)\n"
    "  --assist LIST   practice assists: invincible (hits counted, no life lost), speed=P (50 to\n"
    "                  100 per cent, in steps of 10), hitbox\n"
    "\n"
    "controls: arrows move  Z fire  X slow  P pause  T back to the stage list  Escape quit\n"
    "          F1 settings  F11 fullscreen  F12 screenshot  R (stage list) replays  D (stage list) daily\n"
    "          W (stage list) practice  Backspace (practice, held) rewind\n"
    "\n"
    "for tests and tools:\n"
    "  --headless      no window or sound; virtual time, as fast as the machine allows\n"
    "  --seed N        seed the random stream with N (0 ... 4294967295) instead of the clock\n"
    "  --input FILE    hold keys from a key script instead of the keyboard\n"
    "  --frames N      end as if the window were closed after N passes\n"
    "  --trace FILE    write one state line per pass to FILE (- for standard output)\n"
    "  --dump PASS     list every object after that pass on standard error\n"
    "  --replay FILE   play back a recorded run, as REPLAY_FILE does\n"
    "  --take-over PASS  play the replay up to that pass, then carry on as a practice run\n"
    "  --list-stages   print each stage's number, length in passes and name, then end\n";

namespace {
// Upper bound for the pass-count flags. It fits in int64_t, so the casts in their store functions
// keep the value.
constexpr uint64_t MAX_PASSES = UINT64_C(1) << 62;

// The row's field as its words (its value, for a flag that takes one), or false when not given.
template <bool Options::*field>
bool Given(const Options& o, std::string&) { return o.*field; }
// An empty text counts as not given. ReadFlag refuses an empty file name, so an empty value never
// comes from the command line.
template <std::string Options::*field>
bool GivenText(const Options& o, std::string& value) {
    value = o.*field;
    return !value.empty();
}
// The value is written even when the flag was not given; the has_ field alone decides. For
// example, --seed 0 gives has_seed true and the words "--seed" "0".
template <bool Options::*has, typename T, T Options::*field>
bool GivenNumber(const Options& o, std::string& value) {
    value = std::to_string(o.*field);
    return o.*has;
}
// Used for an alias, so OptionWords writes "--help" once and never "-h".
bool NoWords(const Options&, std::string&) { return false; }
}  // namespace

// Each row gives the flag's exact name, what follows it, whether it may repeat, its largest
// number, the message for a bad number, how it is stored and how it is written back. Rows are
// looked up by index, so seen[] and OptionWords follow this order.
const OptionFlag OPTION_FLAGS[] = {
    {"--headless", Takes::NOTHING, false, 0, nullptr, [](Options& o, uint64_t, const char*) { o.headless = true; },
     Given<&Options::headless>},
    {"--help", Takes::NOTHING, true, 0, nullptr, [](Options& o, uint64_t, const char*) { o.help = true; },
     Given<&Options::help>},
    // Another name of --help, written as that.
    {"-h", Takes::NOTHING, true, 0, nullptr, [](Options& o, uint64_t, const char*) { o.help = true; }, NoWords},
    {"--list-stages", Takes::NOTHING, true, 0, nullptr, [](Options& o, uint64_t, const char*) { o.list_stages = true; },
     Given<&Options::list_stages>},
    {"--fullscreen", Takes::NOTHING, false, 0, nullptr, [](Options& o, uint64_t, const char*) { o.fullscreen = 1; },
     [](const Options& o, std::string&) { return o.fullscreen == 1; }},
    {"--windowed", Takes::NOTHING, false, 0, nullptr, [](Options& o, uint64_t, const char*) { o.fullscreen = 0; },
     [](const Options& o, std::string&) { return o.fullscreen == 0; }},
    {"--seed", Takes::NUMBER, false, 4294967295u, "--seed takes a whole number from 0 to 4294967295",
     [](Options& o, uint64_t n, const char*) { o.has_seed = true; o.seed = static_cast<uint32_t>(n); },
     GivenNumber<&Options::has_seed, uint32_t, &Options::seed>},
    {"--frames", Takes::NUMBER, false, MAX_PASSES, "--frames takes a whole number of passes",
     [](Options& o, uint64_t n, const char*) { o.has_frames = true; o.frames = static_cast<int64_t>(n); },
     GivenNumber<&Options::has_frames, int64_t, &Options::frames>},
    {"--dump", Takes::NUMBER, false, MAX_PASSES, "--dump takes a whole number of passes",
     [](Options& o, uint64_t n, const char*) { o.has_dump = true; o.dump = static_cast<int64_t>(n); },
     GivenNumber<&Options::has_dump, int64_t, &Options::dump>},
    {"--take-over", Takes::NUMBER, false, MAX_PASSES, "--take-over takes a whole number of passes",
     [](Options& o, uint64_t n, const char*) { o.has_take_over = true; o.take_over = static_cast<int64_t>(n); },
     GivenNumber<&Options::has_take_over, int64_t, &Options::take_over>},
    {"--input", Takes::FILE_NAME, false, 0, nullptr, [](Options& o, uint64_t, const char* f) { o.input = f; },
     GivenText<&Options::input>},
    {"--trace", Takes::FILE_NAME, false, 0, nullptr, [](Options& o, uint64_t, const char* f) { o.trace = f; },
     GivenText<&Options::trace>},
    {"--replay", Takes::FILE_NAME, false, 0, nullptr, [](Options& o, uint64_t, const char* f) { o.replay = f; },
     GivenText<&Options::replay>},
    {"--data-dir", Takes::FILE_NAME, false, 0, nullptr, [](Options& o, uint64_t, const char* f) { o.data_dir = f; },
     GivenText<&Options::data_dir>},
    {"--version", Takes::NOTHING, true, 0, nullptr, [](Options& o, uint64_t, const char*) { o.version = true; },
     Given<&Options::version>},
    {"--submit", Takes::FILE_NAME, false, 0, nullptr, [](Options& o, uint64_t, const char* f) { o.submit = f; },
     GivenText<&Options::submit>},
    {"--server", Takes::FILE_NAME, false, 0, nullptr, [](Options& o, uint64_t, const char* f) { o.server = f; },
     GivenText<&Options::server>},
    {"--daily", Takes::NOTHING, true, 0, nullptr, [](Options& o, uint64_t, const char*) { o.daily = true; },
     Given<&Options::daily>},
    {"--name", Takes::FILE_NAME, false, 0, nullptr, [](Options& o, uint64_t, const char* f) { o.name = f; },
     GivenText<&Options::name>},
    {"--practice", Takes::FILE_NAME, false, 0, nullptr,
     [](Options& o, uint64_t, const char* f) { o.practice = true; o.practice_text = f; },
     GivenText<&Options::practice_text>},
    {"--lives", Takes::NUMBER, false, PRACTICE_MAX_LIVES, "--lives takes 1, 2, 3 or 4",
     [](Options& o, uint64_t n, const char*) { o.has_lives = true; o.practice_choice.lives = static_cast<int>(n); },
     [](const Options& o, std::string& value) {
         // Written even when not given; has_lives decides.
         value = std::to_string(o.practice_choice.lives);
         return o.has_lives;
     }},
    {"--assist", Takes::FILE_NAME, false, 0, nullptr, [](Options& o, uint64_t, const char* f) { o.assist_text = f; },
     GivenText<&Options::assist_text>},
};
static_assert(std::size(OPTION_FLAGS) == OPTION_FLAG_COUNT, "one row per flag");

// Walks the rows in order, emitting the name and then the value for flags that take one. For
// example, headless with seed 7 and trace "-" gives --headless --seed 7 --trace -. A replay given
// as a lone file name comes back as --replay FILE, and fullscreen -1 gives neither window flag.
std::vector<std::string> OptionWords(const Options& options) {
    std::vector<std::string> words;
    for (const OptionFlag& flag : OPTION_FLAGS) {
        std::string value;
        if (!flag.given(options, value)) continue;
        words.push_back(flag.name);
        if (flag.takes != Takes::NOTHING) words.push_back(value);
    }
    return words;
}

namespace {
// Exact match only: no prefixes and no --flag=value form. Returns -1 when nothing matches.
int FindFlag(const std::string& arg) {
    for (int i = 0; i < OPTION_FLAG_COUNT; ++i) {
        if (arg == OPTION_FLAGS[i].name) return i;
    }
    return -1;
}

// An argument echoed in a message: cut short, with control characters that would break its line
// replaced.
std::string Shown(const std::string& arg) {
    // Cut to 40 bytes. Control characters and DEL become '?', so "a\nb" is shown as "a?b".
    std::string shown = arg.substr(0, 40);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return shown;
}

// Reads the flag at argv[i] and its value, if it takes one, moving i to the last word it used.
bool ReadFlag(int argc, const char* const* argv, int& i, bool seen[OPTION_FLAG_COUNT], Options& options,
              std::string& error) {
    const std::string arg = argv[i];
    const int index = FindFlag(arg);
    if (index < 0) {
        error = "unknown option '" + Shown(arg) + "'";
        return false;
    }
    const OptionFlag& flag = OPTION_FLAGS[index];
    // Marked seen before the value is checked, so a flag whose value was refused still counts as
    // given.
    if (seen[index] && !flag.may_repeat) {
        error = arg + " is given twice";
        return false;
    }
    seen[index] = true;
    if (flag.takes == Takes::NOTHING) {
        flag.store(options, 0, nullptr);
        return true;
    }
    // The flag was the last argument.
    if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
    }
    // Advancing i here makes ParseOptions' loop skip the value.
    const char* value = argv[++i];
    // A value that looks like an option is a forgotten value ("--name --daily"), not a name or a
    // file; a file of such a name is given as ./-name. "-" alone is standard output.
    if (value[0] == '-' && value[1] != '\0' && !(value[1] >= '0' && value[1] <= '9')) {
        error = arg + " needs a value before '" + Shown(value) + "'";
        return false;
    }
    uint64_t number = 0;
    // The row's max is the bound handed to ParseWholeNumber; on failure the row's own message is
    // given.
    if (flag.takes == Takes::NUMBER && !ParseWholeNumber(value, flag.max, number)) {
        error = flag.number_error;
        return false;
    }
    // A FILE_NAME flag given "" is refused, for example --trace "".
    if (flag.takes == Takes::FILE_NAME && *value == '\0') {
        error = arg + " needs a file name";
        return false;
    }
    // NUMBER rows also receive the text, and FILE_NAME rows receive 0 as the number; each store
    // uses only its own.
    flag.store(options, number, value);
    return true;
}

// --practice with its --lives and --assist, checked against the stage's own clock values.
bool ReadPracticeOptions(Options& options, std::string& error) {
    if (!options.practice) {
        // Without --practice, --lives or --assist alone is an error; otherwise the result follows
        // whether this set an error.
        if (options.has_lives || !options.assist_text.empty()) error = "--lives and --assist go with --practice";
        return error.empty();
    }
    if (!options.replay.empty() || !options.submit.empty() || options.daily) {
        error = "--practice plays a stage of its own; it does not go with --replay, --submit or --daily";
        return false;
    }
    // ParseWholeNumber bounds lives only from above, by PRACTICE_MAX_LIVES, so --lives 0 reaches
    // this check.
    if (options.has_lives && options.practice_choice.lives < PRACTICE_MIN_LIVES) {
        error = "--lives takes 1, 2, 3 or 4";
        return false;
    }
    if (!options.assist_text.empty() && !ParseAssistList(options.assist_text, options.practice_choice.assists, error)) {
        return false;
    }
    // The STAGE[:CLOCK] text is read only once lives and assists are in.
    return ParsePracticeStart(options.practice_text, options.practice_choice, error);
}
}  // namespace

bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
    // Starts from defaults, so nothing from an earlier call carries over.
    options = Options();
    bool seen[OPTION_FLAG_COUNT] = {};
    for (int i = 1; i < argc; ++i) {
        // A lone file name is a replay to watch: what the desktop entry's "vandrel %f" gives.
        if (argv[i][0] != '-' && argv[i][0] != '\0') {
            // A lone file name shares --replay's seen slot. "--replay a b" is refused here, while
            // "a --replay b" is refused in ReadFlag as given twice. An empty argument is not a
            // file name: it goes to ReadFlag and is reported as unknown option ''.
            if (seen[FindFlag("--replay")]) {
                error = "a second replay file '" + Shown(argv[i]) + "'";
                return false;
            }
            seen[FindFlag("--replay")] = true;
            options.replay = argv[i];
            continue;
        }
        if (!ReadFlag(argc, argv, i, seen, options, error)) return false;
    }
    // Checked after the loop: each flag alone may not repeat, but the two together are refused
    // only here.
    if (seen[FindFlag("--fullscreen")] && seen[FindFlag("--windowed")]) {
        error = "--fullscreen and --windowed are given together";
        return false;
    }
    // A replay may take --input only when --take-over hands the controls to the player.
    if (!options.replay.empty() && (options.has_seed || (!options.input.empty() && !options.has_take_over))) {
        error = "--replay brings its own seed and keys; it does not go with --seed, nor --input without --take-over";
        return false;
    }
    if (!options.server.empty() && !IsServerAddress(options.server)) {
        error = "--server takes an address such as http://127.0.0.1:8080 (http:// or https://, no spaces)";
        return false;
    }
    if (!options.name.empty() && !IsPlayerNameText(options.name)) {
        error = "--name takes 1 to " + std::to_string(MAX_PLAYER_NAME_LENGTH) + " letters, digits, '_', '-' or '.'";
        return false;
    }
    // Anything that starts or shapes a played session: fullscreen >= 0 means either window flag
    // was given. Only --submit is checked against it.
    const bool session_option = options.headless || options.has_seed || !options.input.empty() || options.has_frames ||
                                !options.trace.empty() || options.has_dump || !options.replay.empty() ||
                                options.fullscreen >= 0;
    if (options.daily && (options.has_seed || !options.replay.empty() || !options.submit.empty())) {
        error = "--daily brings today's seed; it does not go with --seed, --replay or --submit";
        return false;
    }
    if (!options.submit.empty() && session_option) {
        error = "--submit sends a file and plays nothing; it goes only with --server, --name and --data-dir";
        return false;
    }
    // The replay may also come from a lone file name.
    if (options.has_take_over && options.replay.empty()) {
        error = "--take-over needs --replay";
        return false;
    }
    // Done last, since its checks read --replay, --submit and --daily, which are all in by now.
    return ReadPracticeOptions(options, error);
}
