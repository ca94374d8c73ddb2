// Verifying a run replay: one continuous headless play of the session's keys and then the run's,
// from InitGame with the file's seed, checked against the file at the run's start and at every digest.
#include "run/records/verify_run.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <new>

#include "core/detmath.h"
#include "world/stage_table.h"
#include "platform/headless.h"
#include "run/records/key_script.h"
#include "run/records/replay.h"
#include "shell/state.h"
#include "run/records/run_platform.h"
#include "run/state/snapshot.h"
#include "run/state/trace.h"
#include "shell/game.h"
#include "world/high_scores.h"
#include "world/random.h"

namespace {
// Read from nowhere: the best scores come from the file's session line, never from a disk.
const char* const NO_SCORE_FILE = "/nonexistent/vandrel-verify/savedata.dat";

std::string Pass(int64_t pass) { return std::to_string(pass); }

// The first line where two snapshots differ, for the refusal's reason.
std::string FirstDifference(const std::string& a, const std::string& b) {
    // Lines are counted from 1; the report quotes the differing line of a up to its first space,
    // taking at most 24 characters.
    size_t from = 0;
    for (int line = 1;; ++line) {
        size_t end_a = a.find('\n', from), end_b = b.find('\n', from);
        // With no newline left in a, its last line is reported even when it matches.
        if (a.compare(from, end_a - from, b, from, end_b - from) != 0 || end_a == std::string::npos) {
            std::string words = a.substr(from, std::min<size_t>(end_a - from, 24));
            return "line " + std::to_string(line) + " ('" + words.substr(0, words.find(' ')) + "')";
        }
        if (end_a != end_b) return "line " + std::to_string(line);
        from = end_a + 1;
    }
}

// The session's keys, then the run's from its first pass: one script for the whole play. The run's
// recorder began with no keys held, so a run whose first pass holds none has no line there.
bool WholeScript(const Replay& replay, int64_t first, KeyScript& script, std::string& error) {
    // The session's key lines come first and must all lie before the run's first pass.
    if (!ParseKeyScript(replay.run.session_keys, script, error)) return false;
    if (!script.lines.empty() && script.lines.back().pass >= first) {
        error = "the session's keys go on past the run's start";
        return false;
    }
    if (!replay.keys.lines.empty() && replay.keys.lines.front().pass < first) {
        error = "the run has keys before its first pass " + Pass(first);
        return false;
    }
    // The run's recorder began with nothing held, so a release line is inserted at first when the
    // run has none there; the session's last held keys must not carry into the run.
    if (replay.keys.lines.empty() || replay.keys.lines.front().pass != first) script.lines.push_back({first, 0});
    script.lines.insert(script.lines.end(), replay.keys.lines.begin(), replay.keys.lines.end());
    return true;
}

// The checks a verification can refuse on before it plays a pass.
bool CheckFile(const Replay& replay, const VerifyLimits& limits, int64_t& start_pass, std::string& why) {
    // Cheap format and version checks come before the snapshot is restored.
    if (!IsRunReplayFormat(replay.format)) {
        why = "a whole session (replay format " + std::to_string(replay.format) + "), not a run";
        return false;
    }
    if (replay.format < SESSION_RUN_REPLAY_FORMAT || !replay.run.has_session) {
        why = "replay format " + std::to_string(replay.format) + " has no session to rebuild its start from (format " +
              std::to_string(SESSION_RUN_REPLAY_FORMAT) + " needed)";
        return false;
    }
    if (replay.run.practice) {
        why = "a practice run is never listed";
        return false;
    }
    if (replay.game_version != GAME_VERSION || replay.math_version != DETMATH_VERSION) {
        why = "recorded with game " + replay.game_version + " math " + std::to_string(replay.math_version) +
              "; this server plays game " + GAME_VERSION + " math " + std::to_string(DETMATH_VERSION);
        return false;
    }
    std::string error;
    // The restore only checks the snapshot and yields its pass; the globals are then reset, so the
    // play starts from InitGame and not from the restored state.
    if (!RestoreSnapshot(replay.run.start, start_pass, error)) {
        why = "the start snapshot does not restore: " + error;
        return false;
    }
    ResetGameGlobals();
    // The session covers passes 0 to start_pass: with start_pass 99 that is 100 passes.
    if (start_pass + 1 > limits.max_session_passes) {
        why = "the session before the run is " + Pass(start_pass + 1) + " passes, more than the " +
              Pass(limits.max_session_passes) + " this server plays";
        return false;
    }
    // replay.passes is one past the last pass: with start_pass 99 and 150, the run is passes 100
    // to 149, 50 in all.
    if (replay.passes <= start_pass + 1) {
        why = "truncated: the run ends before its first pass";
        return false;
    }
    if (replay.passes - (start_pass + 1) > limits.max_run_passes) {
        why = "the run is " + Pass(replay.passes - start_pass - 1) + " passes, more than the " +
              Pass(limits.max_run_passes) + " this server plays";
        return false;
    }
    // The last pass must have a check, or a cut-short file could still pass.
    if (replay.checks.empty() || replay.checks.back().pass != replay.passes - 1) {
        why = "truncated: the run's last pass has no check";
        return false;
    }
    return true;
}

// The play itself: pass by pass in the pass hook, as the runner's run keeper watches a session.
class Verification {
public:
    Verification(const Replay& replay, int64_t start_pass, RunVerdict& verdict)
        : replay_(replay), start_pass_(start_pass), verdict_(verdict) {}

    // The hook is installed before InitGame so no pass is missed; RunMainLoop returns once
    // RunPlatform reports the window closed.
    void Play(RunPlatform& run) {
        SetPassHook([&](int64_t pass) { AfterPass(run, pass); });
        InitGame();
        // The game's stream counts its draws from program start: a fresh session starts at none.
        RandomState random = SaveRandomState();
        random.draws = 0;
        RestoreRandomState(random);
        // The session's recorded best scores stand in for a score file, so score-dependent play
        // matches the recording.
        std::copy(replay_.run.session_best.begin(), replay_.run.session_best.end(), high_scores);
        RunMainLoop(0);
        SetPassHook(nullptr);
        // A refusal already holds the only reason kept; nothing more is judged.
        if (!verdict_.reason.empty()) return;
        if (!started_) {
            // If the session never reached start_pass, nothing of the run was played.
            Refuse("the session ended at pass " + Pass(run.passes() - 1) + ", before the run's start");
        } else if (!ended_) {
            // The pass limit or the session's own end (Escape, the window closed) ends the run.
            End(run.passes() - 1, game_state);
        }
    }

private:
    void Refuse(const std::string& why) {
        if (verdict_.reason.empty()) verdict_.reason = why;
    }

    void AfterPass(RunPlatform& run, int64_t pass) {
        // After a refusal or the run's end, the limit lets this pass be the last one pumped.
        if (!verdict_.reason.empty() || ended_) return run.LimitPasses(pass + 1);
        // Passes before the start only track the state, for the check at the start pass.
        if (pass < start_pass_) {
            last_state_ = game_state;
            return;
        }
        // At the start pass the snapshot must match the file, and the run must begin at pass 0 or
        // right after a menu pass, in a state other than the menu or quit.
        if (pass == start_pass_) {
            const std::string computed = TakeSnapshot(pass);
            if (computed != replay_.run.start) {
                Refuse("the start snapshot differs from the session re-played from its seed at " +
                       FirstDifference(replay_.run.start, computed));
            } else if (!(start_pass_ == 0 || last_state_ == STATE_MENU) || game_state == STATE_MENU ||
                       game_state == STATE_QUIT) {
                Refuse("the run does not begin where the session leaves the menu");
            }
            started_ = true;
            verdict_.stage = stage_index;
            last_state_ = game_state;
            return;
        }
        // Checks are read in order: one for a pass already gone by can never match, whether it
        // lies in the session or comes out of order.
        if (next_check_ < replay_.checks.size() && replay_.checks[next_check_].pass < pass) {
            Refuse("the check at pass " + Pass(replay_.checks[next_check_].pass) + " is not one of the run's");
        } else if (next_check_ < replay_.checks.size() && replay_.checks[next_check_].pass == pass &&
                   replay_.checks[next_check_++].digest != StateDigest()) {
            Refuse("desync at pass " + Pass(pass));
        }
        if (!verdict_.reason.empty()) return run.LimitPasses(pass + 1);
        // Going back to the menu or quitting ends the run at this pass, and the result comes from
        // the state before it: a clear state followed by the menu gives RUN_CLEAR.
        if (game_state == STATE_MENU || game_state == STATE_QUIT) {
            End(pass, last_state_);
            run.LimitPasses(pass + 1);
            return;
        }
        last_state_ = game_state;
    }

    // With start_pass 99 and last_pass 149 the run has 50 passes and end_pass_ is 150, the value
    // HeaderDisagrees compares with the file's passes.
    void End(int64_t last_pass, int state) {
        ended_ = true;
        // Any state other than clear or over counts as left.
        verdict_.result = state == STATE_CLEAR ? RUN_CLEAR : state == STATE_OVER ? RUN_OVER : RUN_LEFT;
        verdict_.score = score;
        verdict_.passes = last_pass - start_pass_;
        end_pass_ = last_pass + 1;
    }

public:
    int64_t end_pass() const { return end_pass_; }
    size_t checks_reached() const { return next_check_; }

private:
    const Replay& replay_;
    const int64_t start_pass_;
    RunVerdict& verdict_;
    bool started_ = false;
    bool ended_ = false;
    int last_state_ = STATE_MENU;
    size_t next_check_ = 0;
    int64_t end_pass_ = 0;
};

// Everything the header claims must be what was computed.
std::string HeaderDisagrees(const Replay& replay, const RunVerdict& verdict, int64_t end_pass) {
    // Checked in a fixed order and only the first disagreement is reported; an empty string means
    // every field agrees.
    const RunInfo& said = replay.run;
    if (end_pass != replay.passes) {
        return "the run ends at pass " + Pass(end_pass) + ", the file at pass " + Pass(replay.passes);
    }
    if (said.stage != verdict.stage) {
        return "the header says stage " + std::to_string(said.stage) + "; the run is stage " + std::to_string(verdict.stage);
    }
    if (said.score != verdict.score) {
        return "the header says score " + std::to_string(said.score) + "; the run scored " + std::to_string(verdict.score);
    }
    if (said.result != verdict.result) {
        return std::string("the header says ") + run_result_names[said.result] + "; the run ended " +
               run_result_names[verdict.result];
    }
    if (said.passes != verdict.passes) {
        return "the header says " + Pass(said.passes) + " passes; the run has " + Pass(verdict.passes);
    }
    return "";
}
}  // namespace

RunVerdict VerifyRun(const std::string& text, const VerifyLimits& limits) {
    RunVerdict verdict;
    try {
        Replay replay;
        std::string error;
        // The size is checked before parsing, so an oversized file is never read.
        if (text.size() > MAX_SCRIPT_BYTES) {
            verdict.reason = "the file is larger than " + std::to_string(MAX_SCRIPT_BYTES) + " bytes";
            return verdict;
        }
        if (!ParseReplay(text, replay, error)) {
            verdict.reason = "not a run replay: " + error;
            return verdict;
        }
        verdict.game_version = replay.game_version;
        verdict.math_version = replay.math_version;
        verdict.seed = replay.seed;
        // Globals are reset before and after the play so no earlier run leaks into this one.
        ResetGameGlobals();
        int64_t start_pass = 0;
        if (!CheckFile(replay, limits, start_pass, verdict.reason)) return verdict;
        KeyScript script;
        if (!WholeScript(replay, start_pass + 1, script, error)) {
            verdict.reason = error;
            return verdict;
        }

        // The headless backend is wrapped so keys come only from the script, and the pass limit
        // stops the play at the file's last pass.
        HeadlessPlatform headless;
        RunPlatform run(headless);
        run.Init();
        run.UseScript(std::move(script));
        run.LimitPasses(replay.passes);
        SetPlatform(&run);
        // Same seed as the file, a score file that cannot exist, and no saving: nothing on disk
        // can change the play or be written by it.
        SetSeedOverride(replay.seed);
        SetHighScoreFile(NO_SCORE_FILE);
        SetHighScoreSaving(false);
        Verification verification(replay, start_pass, verdict);
        verification.Play(run);
        SetPlatform(nullptr);
        ResetGameGlobals();
        if (!verdict.reason.empty()) return verdict;
        verdict.reason = HeaderDisagrees(replay, verdict, verification.end_pass());
        // Checks still unread after the play lie past the run's end.
        if (verdict.reason.empty() && verification.checks_reached() != replay.checks.size()) {
            verdict.reason = "the check at pass " + Pass(replay.checks[verification.checks_reached()].pass) +
                             " is past the run's end";
        }
        verdict.ok = verdict.reason.empty();
    } catch (const std::bad_alloc&) {
        // The hook and platform point at objects of this call, so they are cleared before the
        // verdict is returned.
        SetPassHook(nullptr);
        SetPlatform(nullptr);
        verdict.ok = false;
        verdict.reason = "not enough memory to verify the run";
    }
    return verdict;
}
