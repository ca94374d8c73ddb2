// Practice from the stage list: the choice of stage, start, lives and assists, reading it from the
// command line, beginning and ending the run, and the hits its invincibility counted.
#pragma once

#include <string>
#include <vector>

#include "enemy/stage_starts.h"
#include "run/records/practice_assists.h"

struct PracticeChoice {
    int stage = 0;
    int clock = 0;  // a clock value of StageStarts(stage)
    int lives = PRACTICE_MAX_LIVES;
    PracticeAssists assists;
};

// "STAGE" or "STAGE:CLOCK" with CLOCK one of the stage's start clock values; an unknown clock is
// refused with the list of the valid ones.
bool ParsePracticeStart(const std::string& text, PracticeChoice& choice, std::string& error);

// A stage clock value as the time into the stage, m:ss (60 passes a second).
std::string ClockTime(int clock);
// "1200 (0:20, waves 0 7)": how a start is named in lists and messages.
std::string StartName(const StageStart& start);

// The run begins now, as StartPracticeStage says, with the assists switched on.
void BeginPractice(const PracticeChoice& choice);
// Back to normal play: no invincibility, no counted hits, full speed.
void EndPractice();

// The hits invincibility counted in this run, one line a start section that had any:
// "0:20 WAVES 0 7: 2 HITS"; empty when there were none.
std::vector<std::string> HitsByWave(int stage);
