// Fuzzes the game's readers of a score server's answers: whatever a server sends (any status, any
// body, nested to any depth) gives a reply with a run id of 32 hex digits or a short printable reason,
// and never a crash.
#include <cstdint>
#include <string>

#include "run/online/score_client.h"
#include "tests/fuzz/fuzz_check.h"

namespace {
// The first byte picks the status; the rest is the body.
constexpr size_t STATUS_COUNT = 8;
constexpr long STATUSES[STATUS_COUNT] = {200, 202, 400, 404, 413, 429, 500, 301};
static_assert(sizeof STATUSES / sizeof STATUSES[0] == STATUS_COUNT, "one status per entry");
const std::string ID = "0123456789abcdef0123456789abcdef";

bool IsHexId(const std::string& id) {
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

void CheckAnswer(const ServerAnswer& answer) {
    if (answer.reply == Reply::ACCEPTED) {
        FUZZ_CHECK(IsHexId(answer.id), "id '%s'", answer.id.c_str());
    } else if (answer.reply == Reply::REFUSED || answer.reply == Reply::UNREACHABLE) {
        FUZZ_CHECK(IsOneLine(answer.reason) && answer.reason.size() <= 200, "reason '%s'", answer.reason.c_str());
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const long status = STATUSES[data[0] % STATUS_COUNT];
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    CheckAnswer(ReadSubmitAnswer(status, body));
    const ServerAnswer run = ReadRunAnswer(status, body, "ace");
    CheckAnswer(run);
    if (run.reply == Reply::LISTED) {
        FUZZ_CHECK(run.stage >= 0 && run.stage <= 99 && run.score >= 0, "stage %d, score %d", run.stage, run.score);
    }
    FUZZ_CHECK(RankInTable(body, ID) >= 0, "a negative rank");
    uint32_t seed = 0;
    std::string day, reason;
    if (ReadDailyAnswer(status, body, seed, day, reason)) {
        FUZZ_CHECK(day.size() == 10 && IsOneLine(day), "day '%s'", day.c_str());
    }
    return 0;
}
