// Fuzzes ParseKeyScript: a script that parses has strictly increasing passes and known keys, is
// written back and read to the same lines, and answers KeysAt like its lines; an error names the
// first bad line in one printable line, and the lines before it parse on their own.
#include <cstdint>
#include <string>

#include "run/records/key_script.h"
#include "tests/fuzz/fuzz_check.h"

namespace {
constexpr int64_t MAX_PASS = INT64_C(1) << 62;
constexpr KeySet ALL_KEYS = (1u << SCRIPT_KEY_COUNT) - 1;

std::string Write(const KeyScript& script) {
    std::string text;
    for (const KeyScriptLine& line : script.lines) {
        std::string names = KeySetNames(line.keys);
        text += std::to_string(line.pass) + (names.empty() ? "" : " " + names) + "\n";
    }
    return text;
}

bool SameLines(const KeyScript& a, const KeyScript& b) {
    if (a.lines.size() != b.lines.size()) return false;
    for (size_t i = 0; i < a.lines.size(); ++i) {
        if (a.lines[i].pass != b.lines[i].pass || a.lines[i].keys != b.lines[i].keys) return false;
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    KeyScript script;
    std::string error;
    if (!ParseKeyScript(text, script, error)) {
        FUZZ_CHECK(IsOneLine(error), "error '%s'", error.c_str());
        FUZZ_CHECK(error.size() < 200, "error of %zu bytes", error.size());
        // "line N: ..." where line N exists and every line before it is fine.
        size_t line_no = 0;
        FUZZ_CHECK(std::sscanf(error.c_str(), "line %zu: ", &line_no) == 1 && line_no >= 1, "'%s'", error.c_str());
        size_t start = 0;
        for (size_t n = 1; n < line_no; ++n) {
            start = text.find('\n', start);
            FUZZ_CHECK(start != std::string::npos, "'%s' names a line past the end", error.c_str());
            ++start;
        }
        FUZZ_CHECK(start < text.size(), "'%s' names a line past the end", error.c_str());
        KeyScript before;
        std::string before_error;
        FUZZ_CHECK(ParseKeyScript(text.substr(0, start), before, before_error), "the lines before line %zu: %s",
                   line_no, before_error.c_str());
        return 0;
    }
    FUZZ_CHECK(error.empty(), "error '%s' on success", error.c_str());
    for (size_t i = 0; i < script.lines.size(); ++i) {
        const KeyScriptLine& line = script.lines[i];
        FUZZ_CHECK(line.pass >= 0 && line.pass <= MAX_PASS, "pass %lld", static_cast<long long>(line.pass));
        FUZZ_CHECK((line.keys & ~ALL_KEYS) == 0, "keys %x", line.keys);
        FUZZ_CHECK(i == 0 || script.lines[i - 1].pass < line.pass, "line %zu: passes must increase", i);
    }

    KeyScript again;
    FUZZ_CHECK(ParseKeyScript(Write(script), again, error), "written back: %s", error.c_str());
    FUZZ_CHECK(SameLines(script, again), "written back and read, the lines differ");

    // KeysAt, asked in order around every line, gives the keys of the last line at or before.
    KeySet previous = 0;
    for (const KeyScriptLine& line : script.lines) {
        if (line.pass > 0) FUZZ_CHECK(again.KeysAt(line.pass - 1) == previous, "before pass %lld", (long long)line.pass);
        FUZZ_CHECK(again.KeysAt(line.pass) == line.keys, "at pass %lld", static_cast<long long>(line.pass));
        previous = line.keys;
    }
    return 0;
}
