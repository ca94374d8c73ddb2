// The best score of each stage, kept in savedata.dat (in the working directory unless told otherwise).
#pragma once

#include <string>

// One best score per stage.
constexpr int HIGH_SCORE_COUNT = 10;

extern int high_scores[HIGH_SCORE_COUNT];

// Reads savedata.dat: ten whitespace-separated decimal ints. A missing file means ten zeros; a file
// that exists but cannot be read is said once and never written over.
void LoadHighScores();
// The save at the end of the game: writes only when a record has not reached the file yet or the
// file is missing, as TakeRecord's save does.
void SaveHighScores();
// Keeps score as stage's best if it beats it, and saves at once: under a lock on the directory the
// file is read again and the per-stage maximum of file and memory is written (and kept in memory),
// through a temporary file and a rename; a file that did not read whole is first kept as .bak
// (or .bak.1, .bak.2 ... when that name is taken).
void TakeRecord(int stage, int score);
// Replays play without touching the file.
void SetHighScoreSaving(bool enabled);
bool HighScoreSaving();
// Where the scores are read and saved; HIGH_SCORE_FILE in the working directory until set.
void SetHighScoreFile(const std::string& path);

// Parses the file's text as scanf("%d") ten times would, without overflow: returns how many
// values were read; values[i] is set for those only.
int ParseHighScores(const std::string& text, int values[HIGH_SCORE_COUNT]);

extern const char* const HIGH_SCORE_FILE;
