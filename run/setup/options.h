// The command line: where the player's files go, and the runner's options for tests, replays and traces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/practice/practice.h"

struct Options {
    bool headless = false;
    bool has_seed = false;
    uint32_t seed = 0;
    std::string input;       // key script, "" for the keyboard
    bool has_frames = false;
    int64_t frames = 0;
    std::string trace;       // "" for none, "-" for stdout
    bool has_dump = false;
    int64_t dump = 0;
    std::string replay;      // replay to play back
    bool has_take_over = false;
    int64_t take_over = 0;   // pass of the replay after which the player takes the controls
    std::string data_dir;    // folder for every per-user file, "" when not given
    int fullscreen = -1;     // --fullscreen 1, --windowed 0, else the settings file decides
    bool help = false;
    bool version = false;
    bool list_stages = false;  // print the stage table and end
    std::string submit;      // a run replay to send to the score server, "" for none
    std::string server;      // the score server for this run, "" for the settings'
    std::string name;        // the player's name there, "" for the settings' or the login name
    bool daily = false;      // play the session with today's seed from the score server
    bool practice = false;   // begin with a practice run: --practice, --lives and --assist
    PracticeChoice practice_choice;
    std::string practice_text;  // as given, read into practice_choice once all are in
    bool has_lives = false;
    std::string assist_text;
};

extern const char* const USAGE;

// The command line's flags, one row each: how it is read into Options and how it is written from
// them, so that a new option is one row and both directions (and the fuzz target) follow it.
enum class Takes { NOTHING, NUMBER, FILE_NAME };
struct OptionFlag {
    const char* name;
    Takes takes;                // the word after it, if any
    bool may_repeat;
    uint64_t max;               // the largest number a NUMBER flag takes
    const char* number_error;   // said when its value is not such a number
    void (*store)(Options& options, uint64_t number, const char* value);
    // Whether the options hold this flag, and its value as a word; false for a flag that is only
    // another name of one before it.
    bool (*given)(const Options& options, std::string& value);
};
constexpr int OPTION_FLAG_COUNT = 22;
extern const OptionFlag OPTION_FLAGS[OPTION_FLAG_COUNT];

// The options as command-line words (flags in the table's order, values as they were read): what
// ParseOptions reads back to the same options.
std::vector<std::string> OptionWords(const Options& options);

// False with a one-line reason when the arguments are not of the forms in USAGE.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);
