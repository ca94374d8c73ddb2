// Practice runs begun from the stage list or the command line.
#include "run/practice/practice.h"

#include <cstdio>

#include "core/numbers.h"
#include "shell/pacing.h"
#include "shell/practice_start.h"
#include "world/practice.h"
#include "world/stage_table.h"

namespace {
constexpr int PASSES_PER_SECOND = 60;

// The singular word is used only for exactly one wave. Waves {0, 7} give "waves 0 7".
std::string WaveList(const StageStart& start, const char* one, const char* many) {
    std::string text = start.wave_count == 1 ? one : many;
    for (int i = 0; i < start.wave_count; ++i) text += " " + std::to_string(start.waves[i]);
    return text;
}
}  // namespace

bool ParsePracticeStart(const std::string& text, PracticeChoice& choice, std::string& error) {
    // Without a colon, substr(0, npos) is the whole text and clock stays 0. "3" gives stage 3,
    // clock 0, while "3:1200" splits into "3" and "1200".
    const size_t colon = text.find(':');
    uint64_t stage = 0, clock = 0;
    if (!ParseWholeNumber(text.substr(0, colon), STAGE_COUNT - 1, stage)) {
        error = "--practice takes STAGE[:CLOCK] with STAGE from 0 to " + std::to_string(STAGE_COUNT - 1);
        return false;
    }
    const std::vector<StageStart> starts = StageStarts(static_cast<int>(stage));
    const bool has_clock = colon != std::string::npos;
    // Stage lengths are far below this; anything longer is no clock value of a stage.
    constexpr uint64_t MAX_CLOCK = 1000000;
    // A clock must equal one of the stage's start values exactly. A value between two starts is
    // refused just like text that is not a number.
    if (has_clock && (!ParseWholeNumber(text.substr(colon + 1), MAX_CLOCK, clock) ||
                      FindStageStart(starts, static_cast<int>(clock)) == nullptr)) {
        // Echoed cut short, control characters replaced, so the message stays one line.
        std::string shown = text.substr(colon + 1, 12);
        for (char& c : shown) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        }
        error = "--practice: stage " + std::to_string(stage) + " has no wave starting at clock '" + shown +
                "'; its clock values are";
        // The refusal lists every valid start clock, so the player can pick one from the message.
        for (const StageStart& start : starts) error += " " + std::to_string(start.clock);
        return false;
    }
    choice.stage = static_cast<int>(stage);
    choice.clock = static_cast<int>(clock);
    return true;
}

// Whole seconds, rounded down. For example, 1230 passes is 20 s, giving "0:20", and 3725 passes is
// 62 s, giving "1:02".
std::string ClockTime(int clock) {
    const int seconds = clock / PASSES_PER_SECOND;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

std::string StartName(const StageStart& start) {
    return std::to_string(start.clock) + " (" + ClockTime(start.clock) + ", " + WaveList(start, "wave", "waves") + ")";
}

void BeginPractice(const PracticeChoice& choice) {
    StartPracticeStage(choice.stage, choice.clock, choice.lives);
    // Hits from an earlier practice run must not be counted into this one.
    practice_hits.clear();
    practice_invincible = choice.assists.invincible;
    SetPacePercent(choice.assists.speed);
}

void EndPractice() {
    EndPracticeAssists();
    SetPacePercent(FULL_PACE_PERCENT);
}

std::vector<std::string> HitsByWave(int stage) {
    const std::vector<StageStart> starts = StageStarts(stage);
    std::vector<int> counts(starts.size(), 0);
    // Each hit's frame is counted under the start section it falls in. counts has one slot for
    // each start.
    for (int frame : practice_hits) counts[StartIndexAt(starts, frame)] += 1;
    std::vector<std::string> lines;
    for (size_t i = 0; i < starts.size(); ++i) {
        // Sections with no hits are left out, so an empty result means no hits were counted.
        if (counts[i] == 0) continue;
        lines.push_back(ClockTime(starts[i].clock) + " " + WaveList(starts[i], "WAVE", "WAVES") + ": " +
                        std::to_string(counts[i]) + (counts[i] == 1 ? " HIT" : " HITS"));
    }
    return lines;
}
