// Fuzzes ParseOptions on argument vectors (the input's NUL-separated pieces): a rejection carries
// one printable line; an accepted vector means what it says and, written out again, parses the same.
#include <cinttypes>
#include <cstdint>
#include <string>
#include <vector>

#include "run/setup/options.h"
#include "tests/fuzz/fuzz_check.h"

namespace {
constexpr size_t MAX_ARGS = 24;

bool Same(const Options& a, const Options& b) {
    return a.headless == b.headless && a.has_seed == b.has_seed && a.seed == b.seed && a.input == b.input &&
           a.has_frames == b.has_frames && a.frames == b.frames && a.trace == b.trace && a.has_dump == b.has_dump &&
           a.dump == b.dump && a.replay == b.replay && a.help == b.help && a.list_stages == b.list_stages &&
           a.has_take_over == b.has_take_over && a.take_over == b.take_over && a.data_dir == b.data_dir &&
           a.fullscreen == b.fullscreen && a.version == b.version && a.submit == b.submit && a.server == b.server &&
           a.name == b.name && a.daily == b.daily;
}

std::vector<std::string> Write(const Options& o) {
    std::vector<std::string> args = {"vandrel"};
    if (o.headless) args.push_back("--headless");
    if (o.has_seed) args.insert(args.end(), {"--seed", std::to_string(o.seed)});
    if (!o.input.empty()) args.insert(args.end(), {"--input", o.input});
    if (o.has_frames) args.insert(args.end(), {"--frames", std::to_string(o.frames)});
    if (!o.trace.empty()) args.insert(args.end(), {"--trace", o.trace});
    if (o.has_dump) args.insert(args.end(), {"--dump", std::to_string(o.dump)});
    if (!o.replay.empty()) args.insert(args.end(), {"--replay", o.replay});
    if (o.has_take_over) args.insert(args.end(), {"--take-over", std::to_string(o.take_over)});
    if (!o.data_dir.empty()) args.insert(args.end(), {"--data-dir", o.data_dir});
    if (o.fullscreen >= 0) args.push_back(o.fullscreen == 1 ? "--fullscreen" : "--windowed");
    if (!o.submit.empty()) args.insert(args.end(), {"--submit", o.submit});
    if (!o.server.empty()) args.insert(args.end(), {"--server", o.server});
    if (!o.name.empty()) args.insert(args.end(), {"--name", o.name});
    if (o.daily) args.push_back("--daily");
    if (o.version) args.push_back("--version");
    if (o.help) args.push_back("--help");
    if (o.list_stages) args.push_back("--list-stages");
    return args;
}

bool Parse(const std::vector<std::string>& args, Options& options, std::string& error) {
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    return ParseOptions(static_cast<int>(args.size()), argv.data(), options, error);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args = {"vandrel"};
    std::string piece;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\0') {
            args.push_back(piece);
            piece.clear();
            if (args.size() > MAX_ARGS) break;
        } else {
            piece += static_cast<char>(data[i]);
        }
    }
    Options options;
    std::string error;
    if (!Parse(args, options, error)) {
        FUZZ_CHECK(IsOneLine(error), "error '%s'", error.c_str());
        FUZZ_CHECK(error.size() < 200, "error of %zu bytes", error.size());
        return 0;
    }
    FUZZ_CHECK(error.empty(), "error '%s' on success", error.c_str());
    FUZZ_CHECK(options.frames >= 0 && options.frames <= (INT64_C(1) << 62), "frames %" PRId64, options.frames);
    FUZZ_CHECK(options.dump >= 0 && options.dump <= (INT64_C(1) << 62), "dump %" PRId64, options.dump);
    FUZZ_CHECK(options.replay.empty() || (!options.has_seed && (options.input.empty() || options.has_take_over)),
               "replay with a seed, or with input but no take-over");
    FUZZ_CHECK(!options.has_take_over || !options.replay.empty(), "take-over without a replay");
    // Every word was used: an accepted vector holds only the options and their values.
    size_t words = 1 + options.headless + 2 * options.has_seed + 2 * !options.input.empty() +
                   2 * options.has_frames + 2 * !options.trace.empty() + 2 * options.has_dump +
                   2 * !options.replay.empty() + 2 * options.has_take_over + 2 * !options.data_dir.empty() +
                   (options.fullscreen >= 0) + 2 * !options.submit.empty() + 2 * !options.server.empty() +
                   2 * !options.name.empty() + options.daily;
    // A replay given as a lone file name is one word, not two.
    if (!options.replay.empty() && words == args.size() + 1) --words;
    FUZZ_CHECK(words <= args.size(), "%zu words for %zu arguments", words, args.size());
    // --help, --list-stages and --version may stand more than once.
    if (!options.help && !options.list_stages && !options.version) FUZZ_CHECK(words == args.size(), "%zu words for %zu arguments", words, args.size());

    Options again;
    FUZZ_CHECK(Parse(Write(options), again, error), "written again: %s", error.c_str());
    FUZZ_CHECK(Same(options, again), "written again and read, the options differ");
    return 0;
}
