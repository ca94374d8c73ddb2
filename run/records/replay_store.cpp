// Keeping runs: watching the session for a run's start and end, naming, writing and pruning files.
#include "run/records/replay_store.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "world/stage_table.h"
#include "run/records/key_script.h"
#include "platform/places.h"
#include "run/state/snapshot.h"
#include "run/state/trace.h"
#include "shell/game.h"
#include "world/high_scores.h"
#include "world/keys.h"
#include "world/random.h"

const char* const REPLAY_EXTENSION = ".vreplay";

// Paths are UTF-8 text: std::filesystem takes them through u8path and gives them back through
// u8string (a plain std::string path would be read in the ANSI code page on Windows).
namespace {

const char* const RECORD_MARK = "_record";
// The date at the front of the game's own names: "20261213-184501-123_stage".
constexpr size_t STAMP_LENGTH = 19;
const char* const STAMP_SHAPE = "dddddddd-dddddd-ddd_stage";

// The game's own names start with the date they were written; any other name is the player's.
bool IsOwnName(const std::string& name) {
    const size_t shape = std::strlen(STAMP_SHAPE);
    if (name.size() < shape) return false;
    for (size_t i = 0; i < shape; ++i) {
        if (STAMP_SHAPE[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != STAMP_SHAPE[i]) {
            return false;
        }
    }
    return true;
}

bool IsRecordName(const std::string& name) { return name.find(RECORD_MARK) != std::string::npos; }

// A practice run names the replay it came from in one word of at most 64 letters, digits and
// "._-+": any other character becomes '_', so that what is written reads back.
std::string SourceWord(const std::string& path) {
    constexpr size_t MAX_SOURCE = 64;
    std::string word = std::filesystem::u8path(path).filename().u8string().substr(0, MAX_SOURCE);
    for (char& c : word) {
        if (!std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80) {
            if (c != '.' && c != '_' && c != '-' && c != '+') c = '_';
        }
    }
    return word.empty() ? "_" : word;
}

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
    static int64_t last = 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    int64_t ms = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    last = ms > last ? ms : last + 1;
    return last;
}

// "20261213-184501-123_stage1_score1230.vreplay": sorts by date, says stage and score, and ends
// "_record" for a run that raised its stage's best, so pruning knows records by name alone.
std::string FreeName(const std::string& folder, int64_t stamp, const RunInfo& info) {
    char ms[8];
    std::snprintf(ms, sizeof ms, "-%03d", static_cast<int>(stamp % 1000));
    std::string base = Utc(static_cast<std::time_t>(stamp / 1000), "%Y%m%d-%H%M%S") + ms + "_stage" +
                       std::to_string(info.stage) + "_score" + std::to_string(info.score) +
                       (info.record ? RECORD_MARK : "");
    std::error_code ignored;
    for (int n = 1;; ++n) {
        std::string name = base + (n == 1 ? "" : "_" + std::to_string(n)) + REPLAY_EXTENSION;
        if (!std::filesystem::exists(std::filesystem::u8path(folder + "/" + name), ignored)) return folder + "/" + name;
    }
}
}  // namespace

std::string ReplayFolder(const std::string& user_data) { return InFolder(user_data, "replays"); }

void RunKeeper::StartPractice(int64_t pass, const std::string& source, int64_t source_pass) {
    Start(pass);
    info_.practice = true;
    info_.source = SourceWord(source);
    info_.source_pass = source_pass;
    // From here on the session no longer follows from its seed and keys.
    session_ = nullptr;
}

void RunKeeper::StartStagePractice(int64_t pass, int clock, int lives, const PracticeAssists& assists) {
    StartPractice(pass, PRACTICE_FROM_STAGE, clock);
    info_.has_assists = true;
    info_.practice_lives = lives;
    info_.assists = assists;
}

namespace {
// The key lines of a recorder's body, without its checks.
std::string KeyLines(const std::string& body) {
    std::string keys;
    size_t from = 0;
    while (from < body.size()) {
        size_t end = body.find('\n', from);
        if (end == std::string::npos) end = body.size();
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
    info_.start = TakeSnapshot(pass);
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
        if (game_state != STATE_MENU && game_state != STATE_QUIT) Start(pass);
        last_state_ = game_state;
        return;
    }
    recorder_.RecordKeys(pass, KeySetFromSnapshot(key_now));
    if ((pass + 1) % REPLAY_CHECK_INTERVAL == 0) recorder_.RecordCheck(pass, StateDigest());
    if (game_state == STATE_MENU || game_state == STATE_QUIT) {
        End(pass);
    } else {
        last_state_ = game_state;
    }
}

void RunKeeper::Finish(int64_t last_pass) {
    if (in_run_) {
        last_state_ = game_state;
        End(last_pass);
    }
}

void RunKeeper::End(int64_t last_pass) {
    in_run_ = false;
    if (last_pass < first_pass_) return;  // the session ended on the pass the run began
    info_.result = last_state_ == STATE_CLEAR ? RUN_CLEAR : last_state_ == STATE_OVER ? RUN_OVER : RUN_LEFT;
    info_.score = score;
    info_.passes = last_pass + 1 - first_pass_;
    const int64_t stamp = Stamp();
    info_.date = Utc(static_cast<std::time_t>(stamp / 1000), "%Y-%m-%dT%H:%M:%SZ");
    // A record is any run that raised its stage's best, at GAME CLEAR or GAME OVER.
    info_.record = !info_.practice && info_.result != RUN_LEFT && score > best_before_;
    // The last pass is always checked, so a run that ends between two checks is still verified.
    std::string body = recorder_.Body();
    if ((last_pass + 1) % REPLAY_CHECK_INTERVAL != 0) {
        ReplayRecorder last;
        last.RecordCheck(last_pass, StateDigest());
        body += last.Body();
    }
    if (folder_.empty()) return;
    std::string error;
    if (!MakePrivateFolder(folder_, error)) {
        std::fprintf(stderr, "vandrel: %s; the run is not kept\n", error.c_str());
        return;
    }
    std::string path = FreeName(folder_, stamp, info_);
    if (!WriteReplayFile(path, RunReplayText(info_, LastSeed(), body, last_pass + 1), error)) {
        std::fprintf(stderr, "vandrel: %s\n", error.c_str());
        return;
    }
    written_.push_back(path);
    PruneReplays(folder_, keep_, written_);
}

std::vector<ReplayEntry> ListReplays(const std::string& folder) {
    std::vector<ReplayEntry> entries;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(std::filesystem::u8path(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        if (path.extension() != REPLAY_EXTENSION || !it->is_regular_file(ec)) continue;
        ReplayEntry entry;
        entry.path = path.u8string();
        entry.name = path.filename().u8string();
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
    // By the date inside each file (a name can say anything); damaged files by name, after.
    std::sort(entries.begin(), entries.end(), [](const ReplayEntry& a, const ReplayEntry& b) {
        if (a.damaged != b.damaged) return b.damaged;
        if (a.info.date != b.info.date) return a.info.date > b.info.date;
        return a.name > b.name;
    });
    return entries;
}

void PruneReplays(const std::string& folder, int keep, const std::vector<std::string>& written) {
    // Names only: a folder of thousands of runs costs one listing, not thousands of files read.
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(std::filesystem::u8path(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().u8string();
        if (it->path().extension() == REPLAY_EXTENSION && IsOwnName(name) && !IsRecordName(name)) {
            names.push_back(name);
        }
    }
    if (names.size() <= static_cast<size_t>(keep)) return;
    // Newest first by the date the name starts with: the date the game wrote inside the file too.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int by_date = a.compare(0, STAMP_LENGTH, b, 0, STAMP_LENGTH);
        return by_date != 0 ? by_date > 0 : a > b;
    });
    for (size_t i = static_cast<size_t>(keep); i < names.size(); ++i) {
        const std::string path = folder + "/" + names[i];
        // Never a run of this session, even when a clock that ran ahead named older files newer.
        if (std::find(written.begin(), written.end(), path) != written.end()) continue;
        // The few to go are read whole: a damaged file is the player's to look at, and a record
        // written before records were named so is still a record.
        Replay replay;
        std::string error;
        if (!ReadReplayFile(path, replay, error) || !IsRunReplayFormat(replay.format) || replay.run.record) continue;
        std::filesystem::remove(std::filesystem::u8path(path), ec);
    }
}
