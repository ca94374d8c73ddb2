// The best score of each stage, kept in savedata.dat (in the working directory unless told otherwise).
#pragma once

#include <string>

// One best score per stage.
constexpr int HIGH_SCORE_COUNT = 10;

extern int high_scores[HIGH_SCORE_COUNT];

// Reads savedata.dat: ten whitespace-separated decimal ints. A missing file means ten zeros.
void LoadHighScores();
// Writes all ten values through a temporary file and a rename, so the old file stays whole
// until the new one is complete.
void SaveHighScores();
// Keeps score as stage's best if it beats it, and saves at once.
void TakeRecord(int stage, int score);
// Replays play without touching the file.
void SetHighScoreSaving(bool enabled);
// Where the scores are read and saved; HIGH_SCORE_FILE in the working directory until set.
void SetHighScoreFile(const std::string& path);

// Parses the file's text as scanf("%d") ten times would, without overflow: returns how many
// values were read; values[i] is set for those only. complete is true when all ten were read.
int ParseHighScores(const std::string& text, int values[HIGH_SCORE_COUNT]);

extern const char* const HIGH_SCORE_FILE;
