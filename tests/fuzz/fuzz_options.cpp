// Fuzzes ParseOptions on argument vectors (the input's NUL-separated pieces): a rejection carries
// one printable line; an accepted vector means what it says, word by word as the options' own table
// reads it, and written out again through that table it parses the same.
#include <cinttypes>
#include <cstdint>
#include <string>
#include <vector>

#include "run/setup/options.h"
#include "tests/fuzz/fuzz_check.h"

namespace {
constexpr size_t MAX_ARGS = 24;
constexpr size_t MAX_ERROR = 320;

bool Parse(const std::vector<std::string>& args, Options& options, std::string& error) {
    std::vector<const char*> argv = {"vandrel"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    return ParseOptions(static_cast<int>(args.size() + 1), argv.data(), options, error);
}

const OptionFlag* Find(const std::string& word) {
    for (const OptionFlag& flag : OPTION_FLAGS) {
        if (word == flag.name) return &flag;
    }
    return nullptr;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    std::string piece;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\0') {
            args.push_back(piece);
            piece.clear();
            if (args.size() >= MAX_ARGS) break;
        } else {
            piece += static_cast<char>(data[i]);
        }
    }
    Options options;
    std::string error;
    if (!Parse(args, options, error)) {
        FUZZ_CHECK(IsOneLine(error), "error '%s'", error.c_str());
        // An echoed word is cut to 40 characters; the longest line is an unknown practice clock with
        // the stage's list of clock values (some 240 characters for the stage with the most waves).
        FUZZ_CHECK(error.size() < MAX_ERROR, "error of %zu bytes", error.size());
        return 0;
    }
    FUZZ_CHECK(error.empty(), "error '%s' on success", error.c_str());
    FUZZ_CHECK(options.frames >= 0 && options.frames <= (INT64_C(1) << 62), "frames %" PRId64, options.frames);
    FUZZ_CHECK(options.dump >= 0 && options.dump <= (INT64_C(1) << 62), "dump %" PRId64, options.dump);
    FUZZ_CHECK(options.replay.empty() || (!options.has_seed && (options.input.empty() || options.has_take_over)),
               "replay with a seed, or with input but no take-over");
    FUZZ_CHECK(!options.has_take_over || !options.replay.empty(), "take-over without a replay");
    // Every word was used: each flag, read by the table's own rows, is held by the options with the
    // value that followed it; a word that is no flag is the replay to watch.
    for (size_t i = 0; i < args.size(); ++i) {
        const OptionFlag* flag = Find(args[i]);
        if (flag == nullptr) {
            FUZZ_CHECK(args[i] == options.replay, "word '%s' is neither a flag nor the replay", args[i].c_str());
            continue;
        }
        if (flag->takes == Takes::NOTHING) {
            std::string ignored;
            // "-h" is another name of --help, which the options hold.
            FUZZ_CHECK(flag->given(options, ignored) || std::string(flag->name) == "-h", "%s is not held", flag->name);
            continue;
        }
        FUZZ_CHECK(i + 1 < args.size(), "%s accepted without its value", flag->name);
        std::string value;
        FUZZ_CHECK(flag->given(options, value), "%s is not held", flag->name);
        if (flag->takes == Takes::FILE_NAME) {
            FUZZ_CHECK(value == args[i + 1], "%s holds '%s', not '%s'", flag->name, value.c_str(), args[i + 1].c_str());
        }
        ++i;
    }

    // Written out again, the options read back to the same words.
    const std::vector<std::string> words = OptionWords(options);
    Options again;
    FUZZ_CHECK(Parse(words, again, error), "written again: %s", error.c_str());
    FUZZ_CHECK(OptionWords(again) == words, "written again and read, the options differ");
    return 0;
}
