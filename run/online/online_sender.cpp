// The sending thread: outbox copies, retries with backoff, verdicts written beside each run.
#include "run/online/online_sender.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/atomic_file.h"
#include "core/text_file.h"
#include "run/records/replay.h"
#include "run/records/run_replay.h"

namespace {
// A replay larger than the server takes is not sent at all.
constexpr size_t MAX_SENT_BYTES = 4 * 1024 * 1024;

std::string FileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

OnlineSender::OnlineSender(ScoreAccount account, std::string outbox)
    : account_(std::move(account)), outbox_(std::move(outbox)) {}

OnlineSender::~OnlineSender() { Finish(0); }

void OnlineSender::Start() {
    if (send_thread_.joinable()) return;
    copy_thread_ = std::thread([this] { CopyLoop(); });
    send_thread_ = std::thread([this] { SendLoop(); });
}

void OnlineSender::Offer(const std::string& replay_path) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        offered_.push_back(replay_path);
    }
    wake_.notify_all();
}

void OnlineSender::Finish(int grace_ms) {
    if (!send_thread_.joinable()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    finishing_ = true;
    wake_.notify_all();
    // The copies are made whatever the grace: they are what the next start sends.
    wake_.wait(lock, [this] { return copy_done_; });
    if (!wake_.wait_for(lock, std::chrono::milliseconds(grace_ms), [this] { return stop_.load(); })) stop_ = true;
    wake_.notify_all();
    lock.unlock();
    copy_thread_.join();
    send_thread_.join();
}

void OnlineSender::Rest(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_.load(); });
}

void OnlineSender::Consider(const std::string& path) {
    Replay replay;
    std::string error;
    if (!ReadReplayFile(path, replay, error)) return;
    const RunInfo& run = replay.run;
    // Only whole runs the server can rebuild from their seed are listed.
    if (!IsRunReplayFormat(replay.format) || replay.format < SESSION_RUN_REPLAY_FORMAT || run.practice) return;
    const bool daily = daily_ && replay.seed == daily_seed_;
    if (!daily) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto best = best_.find(run.stage);
        if (best != best_.end() && run.score <= best->second) return;
    }
    OutboxEntry entry;
    entry.name = FileName(path);
    entry.server = account_.server;
    entry.stage = run.stage;
    entry.score = run.score;
    entry.state = "QUEUED";
    std::string text, why;
    bool too_large = false;
    const std::string copy = OutboxCopy(outbox_, entry.name);
    if (path != copy) {
        if (!ReadFileText(path, MAX_SENT_BYTES, text, too_large, why) || too_large) return;
        // The copy first, then its state: a copy without a state is taken up again at the next start.
        if (!WriteFileAtomically(copy, text)) {
            std::fprintf(stderr, "vandrel: cannot queue %s in %s for the score server\n", entry.name.c_str(),
                         outbox_.c_str());
            return;
        }
    }
    if (!WriteOutboxState(outbox_, entry)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!daily) best_[run.stage] = std::max(best_.count(run.stage) ? best_[run.stage] : run.score, run.score);
    waiting_.push_back(entry);
    wake_.notify_all();
}

void OnlineSender::Decide(OutboxEntry& entry, const ServerAnswer& answer) {
    if (answer.reply == Reply::LISTED) {
        entry.state = answer.rank > 0 ? "LISTED #" + std::to_string(answer.rank) : "LISTED";
    } else {
        entry.state = "REFUSED: " + answer.reason;
        // A refused run is no best: the next run of the stage may go instead.
        std::lock_guard<std::mutex> lock(mutex_);
        auto best = best_.find(entry.stage);
        if (best != best_.end() && best->second == entry.score) best_.erase(best);
    }
    WriteOutboxState(outbox_, entry);
    unlink(OutboxCopy(outbox_, entry.name).c_str());
}

OnlineSender::Step OnlineSender::Advance(OutboxEntry& entry) {
    if (entry.state == "QUEUED") {
        std::string text, why;
        bool too_large = false;
        if (!ReadFileText(OutboxCopy(outbox_, entry.name), MAX_SENT_BYTES, text, too_large, why) || too_large) {
            ServerAnswer lost;
            lost.reply = Reply::REFUSED;
            lost.reason = "the outbox copy cannot be read";
            Decide(entry, lost);
            return Step::DECIDED;
        }
        const ServerAnswer answer = client_.Submit(account_, text);
        if (answer.reply == Reply::UNREACHABLE) return Step::DOWN;
        if (answer.reply == Reply::REFUSED) {
            Decide(entry, answer);
            return Step::DECIDED;
        }
        entry.state = "SENT " + answer.id;
        WriteOutboxState(outbox_, entry);
        return Step::SENT;
    }
    const ServerAnswer answer = client_.Verdict(entry.server, SentId(entry.state));
    if (answer.reply == Reply::UNREACHABLE) return Step::DOWN;
    if (answer.reply == Reply::PENDING) return Step::PENDING;
    Decide(entry, answer);
    return Step::DECIDED;
}

void OnlineSender::Resume() {
    for (const OutboxEntry& entry : ListOutbox(outbox_)) {
        if (entry.state.empty()) {
            Consider(OutboxCopy(outbox_, entry.name));
            continue;
        }
        // A run not sent yet goes to the server of today's settings; one sent is followed on its own.
        OutboxEntry taken = entry;
        if (taken.state == "QUEUED") taken.server = account_.server;
        std::lock_guard<std::mutex> lock(mutex_);
        if (IsWaiting(taken.state)) waiting_.push_back(taken);
        if (taken.server != account_.server) continue;
        if (!IsWaiting(taken.state) && taken.state.rfind("LISTED", 0) != 0) continue;
        best_[taken.stage] = std::max(best_.count(taken.stage) ? best_[taken.stage] : taken.score, taken.score);
    }
}

void OnlineSender::CopyLoop() {
    Resume();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_.load() || finishing_ || !offered_.empty(); });
        if (offered_.empty()) break;
        const std::string path = offered_.front();
        offered_.pop_front();
        lock.unlock();
        Consider(path);
        lock.lock();
    }
    copy_done_ = true;
    wake_.notify_all();
}

bool OnlineSender::Next(OutboxEntry& entry) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Nothing to send: wait for a run, or end once the session has and every copy is made.
    wake_.wait(lock, [this] { return stop_.load() || !waiting_.empty() || (finishing_ && copy_done_); });
    if (stop_ || waiting_.empty()) return false;
    entry = waiting_.front();
    waiting_.pop_front();
    return true;
}

void OnlineSender::SendLoop() {
    int retry_ms = FIRST_RETRY_MS;
    OutboxEntry entry;
    while (Next(entry)) {
        const Step step = Advance(entry);
        bool finishing = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finishing = finishing_;
            // Sent: its verdict is asked for next; pending or unreachable: after the others.
            if (step == Step::SENT) waiting_.push_front(entry);
            if (step == Step::PENDING || step == Step::DOWN) waiting_.push_back(entry);
        }
        if (step == Step::DOWN) {
            // Down or busy: everything waits on disk; at the end of a session, for the next start.
            if (finishing) break;
            Rest(retry_ms);
            retry_ms = std::min(retry_ms * 2, LAST_RETRY_MS);
            continue;
        }
        retry_ms = FIRST_RETRY_MS;
        if (step == Step::PENDING) Rest(VERDICT_POLL_MS);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    wake_.notify_all();
}
