// Sends the player's runs to the score server from threads of its own. The game's thread only
// hands over a file name; one thread copies each run into the outbox at once (so a transfer that
// hangs never keeps a run off the disk), another does the transfers and the waits.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "run/online/outbox.h"
#include "run/online/score_client.h"

// Waits between tries while the server cannot be reached, doubling from the first to the last.
constexpr int FIRST_RETRY_MS = 1000;
constexpr int LAST_RETRY_MS = 60000;
// Between two questions about a run the server is still verifying.
constexpr int VERDICT_POLL_MS = 300;

class OnlineSender {
public:
    OnlineSender(ScoreAccount account, std::string outbox);
    ~OnlineSender();
    OnlineSender(const OnlineSender&) = delete;
    OnlineSender& operator=(const OnlineSender&) = delete;

    // Every run of this seed is sent, best or not (a daily session's); before Start.
    void SendEveryRunOf(uint32_t seed) {
        daily_ = true;
        daily_seed_ = seed;
    }
    // Starts the threads, which first take up whatever the outbox still holds.
    void Start();
    // A run just written to replays/: copied to the outbox when it beats the player's best for its
    // stage on this server, then sent. Never blocks on anything but a short lock.
    void Offer(const std::string& replay_path);
    // The session is over: waits until every run has its verdict, the server cannot be reached or
    // grace_ms pass, then stops the thread. What is left stays in the outbox for the next start.
    void Finish(int grace_ms);

private:
    void CopyLoop();
    void SendLoop();
    // Takes up what the outbox holds from earlier sessions.
    void Resume();
    void Consider(const std::string& path);
    // The next run to advance, false when there is none.
    bool Next(OutboxEntry& entry);
    enum class Step { SENT, PENDING, DECIDED, DOWN };
    // One step for the run; DOWN when the server could not be reached.
    Step Advance(OutboxEntry& entry);
    void Decide(OutboxEntry& entry, const ServerAnswer& answer);
    // Sleeps, waking early for a new run or the end.
    void Rest(int ms);

    ScoreAccount account_;
    std::string outbox_;
    std::atomic<bool> stop_{false};
    ScoreClient client_{&stop_};
    std::mutex mutex_;
    std::condition_variable wake_;
    // Under mutex_: names handed over, the session's end, and the copying thread's.
    std::deque<std::string> offered_;
    bool finishing_ = false;
    bool copy_done_ = false;
    // Under mutex_: runs on their way, and the best score sent for each stage to this server.
    std::deque<OutboxEntry> waiting_;
    std::map<int, int> best_;
    bool daily_ = false;
    uint32_t daily_seed_ = 0;
    std::thread copy_thread_;
    std::thread send_thread_;
};
