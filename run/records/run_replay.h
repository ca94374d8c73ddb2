// Run replays: one stage from its start to its end, with what it was and the state it began in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/records/practice_assists.h"

// Replays of whole sessions are formats 1 and 2; run replays (formats 3 on) carry a header and a
// start snapshot. Format 4 also carries the session before the run: its best scores when it began
// and its key lines from its first pass to the run's, so the start can be rebuilt from the seed.
// Format 5 is a practice run begun from the stage list: format 3 with its lives and assists
// ("# assists") and the rewinds played ("# rewind PASS TO").
constexpr int RUN_REPLAY_FORMAT = 3;
constexpr int SESSION_RUN_REPLAY_FORMAT = 4;
constexpr int PRACTICE_REPLAY_FORMAT = 5;
constexpr int NEWEST_REPLAY_FORMAT = PRACTICE_REPLAY_FORMAT;
// A file of this format is a run replay (not a whole session).
inline bool IsRunReplayFormat(int format) { return format >= RUN_REPLAY_FORMAT; }
extern const char* const GAME_VERSION;
// The source a practice run begun from the stage list names in its "# practice" line.
extern const char* const PRACTICE_FROM_STAGE;

enum RunResult : int { RUN_CLEAR = 0, RUN_OVER = 1, RUN_LEFT = 2 };
constexpr int RUN_RESULT_COUNT = 3;
extern const char* const run_result_names[RUN_RESULT_COUNT];  // as in the file
extern const char* const run_result_titles[RUN_RESULT_COUNT]; // as shown to the player

struct RunInfo {
    std::string game_version;  // from the first line, as in format 2
    int stage = 0;
    RunResult result = RUN_LEFT;
    int score = 0;
    int64_t passes = 0;       // passes of the run, its first to its last
    std::string date;         // UTC, 2026-12-13T18:45:01Z
    bool record = false;      // set the stage's best score
    bool practice = false;    // taken over from a replay, or begun from the stage list; never a record
    std::string source;       // the replay a practice run came from (file name only), or "stage"
    int64_t source_pass = 0;  // and the pass it was taken over at, or the stage clock it began at
    // Format 5: "# practice stage CLOCK" and "# assists lives N speed P invincible yes|no hitbox
    // yes|no", a practice run begun from the stage list with the lives and assists chosen.
    bool has_assists = false;
    int practice_lives = PRACTICE_MAX_LIVES;
    PracticeAssists assists;
    std::string start;        // snapshot at the end of the pass before the run's first
    int64_t first_pass = 0;   // the run's first pass: one after the snapshot's
    // Format 4: "# session best S0 ... S9" (the stages' best scores when the session began) and
    // "# session PASS KEYS" lines, the session's keys up to the run, as a key script reads them.
    bool has_session = false;
    std::vector<int> session_best;
    std::string session_keys;
};

// Reads the "# NAME VALUE" header lines (stage, result, score, passes, date, record, practice,
// assists, session) and the "# start " snapshot lines of a run replay's text
// (after its first line). False with a one-line reason naming the line.
bool ParseRunHeader(const std::string& text, RunInfo& info, std::string& error);

// The whole file: header, snapshot, the recorder's key and check lines, and the end line; format 5
// when the info has assists, 4 when it has its session, 3 otherwise.
std::string RunReplayText(const RunInfo& info, uint32_t seed, const std::string& body, int64_t end);
