// A practice run's start: a stage begun at any clock value its timeline names, with the lives chosen.
#pragma once

// Hits a practice run may take, the last one ending it: 1 to 4 (a stage's own run has 4).
constexpr int PRACTICE_MIN_LIVES = 1;
constexpr int PRACTICE_MAX_LIVES = 4;

// The stage begins as from the menu, but at stage frame `clock` and with `chosen_lives` hits to take: an
// empty field (what earlier waves would have left is not there), the ship at its start position,
// score 0, the stage's music, and the random stream going on as it is. The menu cursor stands on
// the stage, where T brings the player back.
void StartPracticeStage(int stage, int clock, int chosen_lives);
