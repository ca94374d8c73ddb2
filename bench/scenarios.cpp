// Key scripts of the benchmark scenarios, written as tools/make_golden.py writes them, so that
// the scenarios it also records as golden traces are exactly those.
#include "bench/scenarios.h"

#include "world/stage_table.h"

namespace {
constexpr uint32_t DEMO_SEED = 5000;
constexpr uint32_t BOT_SEED = 7000;

// A line of the script: the keys held from that pass on.
void Hold(std::string& keys, int64_t pass, const char* names = "") {
    keys += std::to_string(pass);
    if (*names != '\0') keys += std::string(" ") + names;
    keys += '\n';
}

// From the menu's first entry down to the stage: one tap of DOWN every other pass from pass 2.
std::string CursorTo(int stage) {
    std::string keys;
    Hold(keys, 0);
    for (int i = 0; i < stage; ++i) {
        Hold(keys, 2 + 2 * i, "DOWN");
        Hold(keys, 3 + 2 * i);
    }
    return keys;
}
}  // namespace

Scenario DemoScenario(int stage) {
    int64_t passes = 2 + 2 * stage + stage_length[stage] + 2;
    return {"demo_stage" + std::to_string(stage), DEMO_SEED + stage, passes, CursorTo(stage)};
}

Scenario BotScenario(int stage) {
    static const char* const moves[] = {"LEFT Z", "RIGHT Z", "UP LEFT Z X", "DOWN RIGHT Z", "Z", "LEFT Z X", "RIGHT Z"};
    constexpr int64_t move_count = sizeof moves / sizeof moves[0];
    std::string keys = CursorTo(stage);
    int64_t start = 2 + 2 * stage + 2;
    Hold(keys, start, "Z");
    Hold(keys, start + 1);
    int64_t frame = start + 2;
    int64_t end = start + stage_length[stage] + 1;
    for (int64_t step = 0; frame < end;) {
        Hold(keys, frame, moves[step % move_count]);
        frame += 23 + (step * 7) % 31;
        step += 1;
        if (step == 20) {
            Hold(keys, frame, "P");
            Hold(keys, frame + 1);
            Hold(keys, frame + 40, "P");
            Hold(keys, frame + 41, "Z");
            frame += 42;
        }
    }
    Hold(keys, end + 30);
    Hold(keys, end + 31, "Z");
    Hold(keys, end + 32);
    Hold(keys, end + 90, "ESC");
    return {"bot_stage" + std::to_string(stage), BOT_SEED + stage, end + 200, keys};
}

std::vector<Scenario> AllScenarios() {
    std::vector<Scenario> all;
    for (int s = 0; s < STAGE_COUNT; ++s) all.push_back(DemoScenario(s));
    for (int s = 0; s < STAGE_COUNT; ++s) all.push_back(BotScenario(s));
    return all;
}
