// Keeping runs: watching the session for a run's start and end, naming, writing and pruning files.
#include "run/replay_store.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "enemy/stage_table.h"
#include "run/key_script.h"
#include "run/places.h"
#include "run/snapshot.h"
#include "run/trace.h"
#include "shell/game.h"
#include "shell/high_scores.h"
#include "shell/keys.h"
#include "shell/random.h"

// FreeName adds this extension to every file it names, and ListReplays counts only files that have
// it.
const char* const REPLAY_EXTENSION = ".vreplay";

namespace {

std::string Utc(std::time_t seconds, const char* format) {
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[32];
    std::strftime(text, sizeof text, format, &tm);
    return text;
}

// Milliseconds since 1970, never the same twice in one process: names of runs that end within the
// same millisecond still sort in the order they ended.
int64_t Stamp() {
    // The static value persists across calls. If the clock repeats a millisecond or goes
    // backwards, the stamp is last + 1, so two calls within millisecond 1000 give 1000 and 1001.
    static int64_t last = 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    int64_t ms = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    last = ms > last ? ms : last + 1;
    return last;
}

// "20261213-184501-123_stage1_score1230.vreplay": sorts by date, says stage and score.
std::string FreeName(const std::string& folder, int64_t stamp, const RunInfo& info) {
    char ms[8];
    // The 8-byte buffer holds "-", three digits and the terminator. For example, a stamp of
    // 1234567 gives "-567".
    std::snprintf(ms, sizeof ms, "-%03d", static_cast<int>(stamp % 1000));
    std::string base = Utc(static_cast<std::time_t>(stamp / 1000), "%Y%m%d-%H%M%S") + ms + "_stage" +
                       std::to_string(info.stage) + "_score" + std::to_string(info.score);
    std::error_code ignored;
    // The first name has no suffix. Later tries add _2, _3 and so on until a path does not exist.
    for (int n = 1;; ++n) {
        std::string name = base + (n == 1 ? "" : "_" + std::to_string(n)) + REPLAY_EXTENSION;
        if (!std::filesystem::exists(folder + "/" + name, ignored)) return folder + "/" + name;
    }
}
}  // namespace

std::string ReplayFolder(const std::string& user_data) { return InFolder(user_data, "replays"); }

// Start runs while session_ is still set, so this practice run still carries the session's keys up
// to the take-over; only later runs go without them.
void RunKeeper::StartPractice(int64_t pass, const std::string& source, int64_t source_pass) {
    Start(pass);
    info_.practice = true;
    info_.source = std::filesystem::path(source).filename().string();
    info_.source_pass = source_pass;
    // From here on the session no longer follows from its seed and keys.
    session_ = nullptr;
}

namespace {
// The key lines of a recorder's body, without its checks.
std::string KeyLines(const std::string& body) {
    std::string keys;
    size_t from = 0;
    while (from < body.size()) {
        size_t end = body.find('\n', from);
        if (end == std::string::npos) end = body.size();
        // Lines starting with '#' (checks, ends) are dropped, and each kept line keeps its
        // newline.
        if (body[from] != '#') keys.append(body, from, end + 1 - from);
        from = end + 1;
    }
    return keys;
}
}  // namespace

void RunKeeper::Start(int64_t pass) {
    in_run_ = true;
    info_ = RunInfo();
    info_.game_version = GAME_VERSION;
    info_.stage = stage_index;
    // The snapshot is taken after pass `pass`, so the run's own first pass is the next one.
    info_.start = TakeSnapshot(pass);
    // The best score from before the run is kept, so End can tell whether the run set a record.
    best_before_ = high_scores[stage_index];
    first_pass_ = pass + 1;
    recorder_ = ReplayRecorder();
    if (session_ != nullptr && !session_->Full()) {
        info_.has_session = true;
        info_.session_best = session_best_;
        info_.session_keys = KeyLines(session_->Body());
    }
}

void RunKeeper::AfterPass(int64_t pass) {
    // No pass from the menu changes a best score, so after the first they are the session's own.
    if (!session_started_) {
        session_started_ = true;
        session_best_.assign(high_scores, high_scores + STAGE_COUNT);
    }
    if (!in_run_) {
        // The pass that leaves the menu becomes the snapshot pass; recording starts on the pass
        // after it.
        if (game_state != STATE_MENU && game_state != STATE_QUIT) Start(pass);
        last_state_ = game_state;
        return;
    }
    recorder_.RecordKeys(pass, KeySetFromSnapshot(key_now));
    // A check is taken on every pass where pass + 1 is a multiple of the interval, such as 59 and
    // 119.
    if ((pass + 1) % REPLAY_CHECK_INTERVAL == 0) recorder_.RecordCheck(pass, StateDigest());
    if (game_state == STATE_MENU || game_state == STATE_QUIT) {
        // last_state_ is not updated on this pass, so End sees the state from before the return to
        // the menu.
        End(pass);
    } else {
        last_state_ = game_state;
    }
}

void RunKeeper::Finish(int64_t last_pass) {
    if (in_run_) {
        // When the session ends in mid-run, there is no menu pass, so the current state decides
        // the result.
        last_state_ = game_state;
        End(last_pass);
    }
}

void RunKeeper::End(int64_t last_pass) {
    in_run_ = false;
    if (last_pass < first_pass_) return;  // the session ended on the pass the run began
    info_.result = last_state_ == STATE_CLEAR ? RUN_CLEAR : last_state_ == STATE_OVER ? RUN_OVER : RUN_LEFT;
    info_.score = score;
    // For example, a first pass of 101 and a last pass of 400 give 300 passes.
    info_.passes = last_pass + 1 - first_pass_;
    const int64_t stamp = Stamp();
    // The date uses the same stamp as the file name, so the two agree.
    info_.date = Utc(static_cast<std::time_t>(stamp / 1000), "%Y-%m-%dT%H:%M:%SZ");
    // PruneReplays never removes a run marked as a record.
    info_.record = !info_.practice && info_.result == RUN_CLEAR && score > best_before_;
    // The last pass is always checked, so a run that ends between two checks is still verified.
    std::string body = recorder_.Body();
    // Here the extra check is added only when AfterPass did not already check this last pass.
    if ((last_pass + 1) % REPLAY_CHECK_INTERVAL != 0) {
        ReplayRecorder last;
        last.RecordCheck(last_pass, StateDigest());
        body += last.Body();
    }
    // With no folder, nothing is written, but info_ is still filled in.
    if (folder_.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    std::string path = FreeName(folder_, stamp, info_);
    std::string error;
    if (!WriteReplayFile(path, RunReplayText(info_, LastSeed(), body, last_pass + 1), error)) {
        std::fprintf(stderr, "vandrel: %s\n", error.c_str());
        return;
    }
    written_.push_back(path);
    // Pruning runs after every kept run, counting the file just written.
    PruneReplays(folder_, keep_);
}

std::vector<ReplayEntry> ListReplays(const std::string& folder) {
    std::vector<ReplayEntry> entries;
    std::error_code ec;
    // If the folder is missing or cannot be read, the iteration stops and the list is simply
    // shorter or empty.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        if (path.extension() != REPLAY_EXTENSION || !it->is_regular_file(ec)) continue;
        ReplayEntry entry;
        entry.path = path.string();
        entry.name = path.filename().string();
        Replay replay;
        if (!ReadReplayFile(entry.path, replay, entry.error)) {
            entry.damaged = true;
        } else if (!IsRunReplayFormat(replay.format)) {
            entry.damaged = true;
            entry.error = "a whole session, not a run";
        } else {
            entry.info = replay.run;
        }
        entries.push_back(std::move(entry));
    }
    // Names begin with a UTC stamp, so a descending sort lists the newest runs first.
    std::sort(entries.begin(), entries.end(),
              [](const ReplayEntry& a, const ReplayEntry& b) { return a.name > b.name; });
    return entries;
}

void PruneReplays(const std::string& folder, int keep) {
    int kept = 0;
    for (const ReplayEntry& entry : ListReplays(folder)) {
        // Damaged and record files are neither counted nor removed. With keep set to 2 and four
        // ordinary files, the two oldest are removed.
        if (entry.damaged || entry.info.record) continue;
        if (++kept <= keep) continue;
        std::error_code ignored;
        std::filesystem::remove(entry.path, ignored);
    }
}
