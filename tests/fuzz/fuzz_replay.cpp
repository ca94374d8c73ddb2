// Fuzzes ParseReplay: a replay that parses keeps its checks in increasing order, has the versions
// its format promises, and survives being written again through the recorder (in the newest
// format); an error or a warning is one printable line.
#include <cinttypes>
#include <cstdint>
#include <string>

#include "core/detmath.h"
#include "run/records/replay.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Replay replay;
    std::string error;
    if (!ParseReplay(text, replay, error)) {
        FUZZ_CHECK(IsOneLine(error), "error '%s'", error.c_str());
        FUZZ_CHECK(error.size() < 200, "error of %zu bytes", error.size());
        return 0;
    }
    FUZZ_CHECK(replay.format >= 1 && replay.format <= NEWEST_REPLAY_FORMAT, "format %d", replay.format);
    FUZZ_CHECK(replay.format == 1 || (!replay.game_version.empty() && replay.game_version.size() <= 32),
               "game version '%s'", replay.game_version.c_str());
    FUZZ_CHECK((replay.format == 1) == (replay.math_version == 0), "math version %d", replay.math_version);
    const std::string warning = ReplayWarning(replay);
    FUZZ_CHECK((replay.math_version == DETMATH_VERSION) == warning.empty(), "warning '%s'", warning.c_str());
    FUZZ_CHECK(warning.empty() || IsOneLine(warning), "warning '%s'", warning.c_str());
    for (size_t i = 1; i < replay.checks.size(); ++i) {
        FUZZ_CHECK(replay.checks[i - 1].pass < replay.checks[i].pass, "check %zu: passes must increase", i);
    }
    for (size_t i = 1; i < replay.keys.lines.size(); ++i) {
        FUZZ_CHECK(replay.keys.lines[i - 1].pass < replay.keys.lines[i].pass, "key line %zu", i);
    }

    // Its length is backed by the file: an end, and every check and key line before it.
    FUZZ_CHECK(replay.passes >= 0, "no end");
    FUZZ_CHECK(replay.checks.empty() || replay.checks.back().pass < replay.passes, "a check past the end");
    FUZZ_CHECK(replay.keys.lines.empty() || replay.keys.lines.back().pass < replay.passes, "a key past the end");
    // A run starts in the middle of a session: written again as a whole session it would not be one.
    if (IsRunReplayFormat(replay.format)) return 0;

    // Recorded again (the recorder keeps only changes of keys) and read back: the same run.
    ReplayRecorder recorder;
    size_t next_check = 0;
    for (const KeyScriptLine& line : replay.keys.lines) {
        while (next_check < replay.checks.size() && replay.checks[next_check].pass < line.pass) {
            recorder.RecordCheck(replay.checks[next_check].pass, replay.checks[next_check].digest);
            ++next_check;
        }
        recorder.RecordKeys(line.pass, line.keys);
    }
    for (; next_check < replay.checks.size(); ++next_check) {
        recorder.RecordCheck(replay.checks[next_check].pass, replay.checks[next_check].digest);
    }
    const int64_t passes = replay.passes;
    Replay again;
    FUZZ_CHECK(ParseReplay(recorder.Text(replay.seed, passes), again, error), "written again: %s", error.c_str());
    FUZZ_CHECK(again.seed == replay.seed, "seed");
    FUZZ_CHECK(again.format == REPLAY_FORMAT && again.math_version == DETMATH_VERSION, "written in the newest format");
    FUZZ_CHECK(again.passes == passes, "passes");
    FUZZ_CHECK(again.checks.size() == replay.checks.size(), "checks");
    for (size_t i = 0; i < replay.checks.size(); ++i) {
        FUZZ_CHECK(again.checks[i].pass == replay.checks[i].pass && again.checks[i].digest == replay.checks[i].digest,
                   "check %zu", i);
    }
    for (const KeyScriptLine& line : replay.keys.lines) {
        FUZZ_CHECK(again.keys.KeysAt(line.pass) == line.keys, "keys at pass %" PRId64, line.pass);
    }
    return 0;
}
