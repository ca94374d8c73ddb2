// Fuzzes ParseRunHeader: a header that parses names a real stage, a plain date and a closed start
// snapshot, is never both practice and record, and reads back the same once written again; an
// error is one printable line.
#include <cinttypes>
#include <cstdint>
#include <string>

#include "world/stage_table.h"
#include "run/records/run_replay.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    RunInfo info;
    std::string error;
    if (!ParseRunHeader(text, info, error)) {
        FUZZ_CHECK(IsOneLine(error), "error '%s'", error.c_str());
        FUZZ_CHECK(error.size() < 200, "error of %zu bytes", error.size());
        return 0;
    }
    FUZZ_CHECK(info.stage >= 0 && info.stage < STAGE_COUNT, "stage %d", info.stage);
    FUZZ_CHECK(info.result >= 0 && info.result < RUN_RESULT_COUNT, "result %d", static_cast<int>(info.result));
    FUZZ_CHECK(info.score >= 0 && info.passes >= 0, "score %d, passes %" PRId64, info.score, info.passes);
    FUZZ_CHECK(info.date.size() == 20 && IsOneLine(info.date), "date '%s'", info.date.c_str());
    FUZZ_CHECK(!(info.practice && info.record), "a practice record");
    FUZZ_CHECK(!info.practice || (IsOneLine(info.source) && info.source.find(' ') == std::string::npos),
               "source '%s'", info.source.c_str());
    const std::string tail = "end\n";
    FUZZ_CHECK(info.start.size() >= tail.size() && info.start.compare(info.start.size() - tail.size(), tail.size(), tail) == 0,
               "the start snapshot does not end with its end line");

    // Written again as a whole file and read back: the same header and snapshot.
    RunInfo again;
    FUZZ_CHECK(ParseRunHeader(RunReplayText(info, 0, "", info.passes), again, error), "written again: %s",
               error.c_str());
    FUZZ_CHECK(again.stage == info.stage && again.result == info.result && again.score == info.score &&
                   again.passes == info.passes && again.date == info.date && again.record == info.record,
               "header fields");
    FUZZ_CHECK(again.practice == info.practice && again.source == info.source && again.source_pass == info.source_pass,
               "practice fields");
    // A line's one closing CR is taken for a CRLF ending, so a snapshot line ending in CR of its own
    // (never written by the game) comes back without it.
    if (info.start.find("\r\n") == std::string::npos) FUZZ_CHECK(again.start == info.start, "start snapshot");
    return 0;
}
