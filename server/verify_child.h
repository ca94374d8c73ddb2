// Each submission is verified by a child process of this program ("vandrel-scores verify"), with
// limits on its CPU time, memory, files and wall-clock time, so that no replay can take the server down.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "run/records/verify_run.h"
#include "server/store.h"

struct ChildLimits {
    int cpu_seconds;      // RLIMIT_CPU: the kernel stops the child past it
    size_t memory_bytes;  // RLIMIT_AS
    int wall_ms;          // killed past it, however little CPU it used
    VerifyLimits passes;
};
// A run of the longest stage verifies in some 0.05 s; a session prefix of the pass cap in under a
// second. These leave a wide margin on a loaded machine and still bound a hostile file.
constexpr ChildLimits DEFAULT_CHILD_LIMITS = {20, size_t(512) << 20, 30000, DEFAULT_VERIFY_LIMITS};

// What became of one verification: only the child's own verdict on the file may refuse a run.
struct ChildResult {
    enum Kind {
        VERDICT,  // the child's verdict, in outcome
        FAILED,   // the server's failure (the child killed, out of time, not started, no verdict): why
        STOPPED,  // the server is stopping: the child was killed
    };
    Kind kind = FAILED;
    RunOutcome outcome;
    std::string why;
};

// Runs the child on body. When stop is set meanwhile, the child is killed within a tenth of a second.
ChildResult VerifyInChild(const std::string& program, const std::string& body, const ChildLimits& limits,
                          const std::atomic<bool>* stop = nullptr);

// This program's path: the child is this program, "vandrel-scores verify".
std::string OwnPath();

// The child's side: the replay on standard input, its verdict as one JSON line on standard output.
int VerifyMain(const VerifyLimits& limits);

// The verdict's JSON line, both ways.
std::string OutcomeJson(const RunOutcome& outcome);
bool OutcomeFromJson(const std::string& text, RunOutcome& outcome);
