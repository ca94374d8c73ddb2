// The replay folder: every run written as its own file, the listing, and what is kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/records/replay.h"
#include "run/records/run_replay.h"

extern const char* const REPLAY_EXTENSION;  // ".vreplay"

// "replays" in the folder of the player's files ("" meaning the working directory).
std::string ReplayFolder(const std::string& user_data);

// Watches the session pass by pass and writes each run when it ends: from the pass after the one
// that left the menu for a stage, to the pass that came back to the menu or the session's last.
class RunKeeper {
public:
    RunKeeper(std::string folder, int keep) : folder_(std::move(folder)), keep_(keep) {}

    // The session's own recorder, whose key lines go into each run's file (format 4) so that its
    // start can be rebuilt from the seed; null (the default) for runs without them (format 3).
    void FollowSession(const ReplayRecorder* session) { session_ = session; }
    // The run starts after `pass` from the state as it is now, as practice from a replay.
    void StartPractice(int64_t pass, const std::string& source, int64_t source_pass);
    // The run starts after `pass` as practice begun from the stage list (BeginPractice just ran).
    void StartStagePractice(int64_t pass, int clock, int lives, const PracticeAssists& assists);
    // Before `pass` the practice run went back to its keyframe after `to`.
    void NoteRewind(int64_t pass, int64_t to) {
        if (in_run_) recorder_.RecordRewind(pass, to);
    }
    // Called in the pass hook after every pass.
    void AfterPass(int64_t pass);
    // The session ended after `last_pass`: a run still going is written as it stands.
    void Finish(int64_t last_pass);
    // Paths of the files written, oldest first.
    const std::vector<std::string>& written() const { return written_; }

private:
    void Start(int64_t pass);
    void End(int64_t last_pass);

    std::string folder_;
    int keep_;
    bool in_run_ = false;
    RunInfo info_;
    int best_before_ = 0;
    int last_state_ = 0;
    int64_t first_pass_ = 0;
    ReplayRecorder recorder_;
    std::vector<std::string> written_;
    const ReplayRecorder* session_ = nullptr;
    bool session_started_ = false;
    std::vector<int> session_best_;  // the best scores after the session's first pass
};

// One file of the folder as the browser shows it.
struct ReplayEntry {
    std::string path;
    std::string name;
    bool damaged = false;
    std::string error;  // why it is damaged
    RunInfo info;
    std::string online;  // the run's state on the score server (outbox/), "" when never sent
};

// Every replay file of the folder, newest first by the date inside it; damaged files last.
std::vector<ReplayEntry> ListReplays(const std::string& folder);
// Deletes the oldest of the game's own files beyond the `keep` newest, by the date their names
// start with. Never a record, a damaged file, a file named by the player or one in `written` (this
// session's). Reads names, and only the files it is about to delete.
void PruneReplays(const std::string& folder, int keep, const std::vector<std::string>& written = {});
