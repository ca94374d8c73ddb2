// The score server's storage: players, runs with their queue, tables and the request counts, behind
// one interface with an SQLite and a PostgreSQL implementation.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A run as the server keeps it; the figures are the server's own, set when it was verified.
struct StoredRun {
    std::string id;
    std::string status;  // "pending", "verified" or "rejected"
    std::string reason;  // why it was rejected
    std::string player;
    int stage = 0;
    int score = 0;
    std::string result;  // clear, over or left
    int64_t passes = 0;
    std::string game;
    int math = 0;
    int64_t seed = 0;     // the session's seed
    std::string date;     // when the server received it, UTC
    int verifications = 0;  // how many times a verdict was stored (once, unless something is wrong)
};

// What a verification found, to be stored with the run.
struct RunOutcome {
    bool verified = false;
    std::string reason;
    int stage = 0;
    int score = 0;
    std::string result;
    int64_t passes = 0;
    std::string game;
    int math = 0;
    int64_t seed = 0;
};

struct TableEntry {
    int rank = 0;
    std::string player;
    int score = 0;
    int stage = 0;
    std::string run;
    std::string date;
    std::string game;
};

// A run taken from the queue: its verdict must be given with Finish before the next Take.
struct QueuedRun {
    std::string id;
    std::string body;
};

class Store {
public:
    virtual ~Store() = default;

    // The token hash kept for a name, if the name is taken.
    virtual std::optional<std::string> PlayerHash(const std::string& name) = 0;
    // Takes the name for this hash unless it is taken; false when another took it first.
    virtual bool ClaimPlayer(const std::string& name, const std::string& hash, const std::string& date) = 0;

    // Counts one request from the address in the window that started at window_start (seconds);
    // returns the count in that window, this one included.
    virtual int64_t CountRequest(const std::string& address, int64_t window_start) = 0;

    // Queues a run unless one with this id is kept; returns the run as kept.
    virtual StoredRun AddRun(const std::string& id, const std::string& player, const std::string& body,
                             const std::string& date) = 0;
    // The oldest pending run, taken so that no other taker (in any process) gets it; false when none.
    virtual bool TakeRun(QueuedRun& run) = 0;
    // Stores the verdict of the run taken last and lets it go.
    virtual void FinishRun(const std::string& id, const RunOutcome& outcome) = 0;
    // A run taken but not finished goes back to the queue (the verification failed to run).
    virtual void ReleaseRun(const std::string& id) = 0;
    // At start-up: runs a stopped process had taken go back to the queue (PostgreSQL needs none:
    // a taken run is a row lock, let go when its connection ends).
    virtual void RecoverQueue() = 0;
    // Runs waiting for a verdict, those in hand included.
    virtual int64_t PendingRuns() = 0;

    virtual std::optional<StoredRun> GetRun(const std::string& id) = 0;
    virtual std::optional<std::string> GetReplay(const std::string& id) = 0;
    // Each player's best verified run, best first: of one stage, or of sessions with one seed.
    virtual std::vector<TableEntry> StageTable(int stage, int limit) = 0;
    virtual std::vector<TableEntry> SeedTable(int64_t seed, int limit) = 0;

    // Moderation: every run, newest first; removals return how many runs went.
    virtual std::vector<StoredRun> ListRuns() = 0;
    virtual int RemoveRun(const std::string& id) = 0;
    virtual int RemovePlayer(const std::string& name) = 0;
    virtual int RemoveGameVersion(const std::string& game) = 0;
    virtual int RemoveMathVersion(int math) = 0;
};

// "postgresql://..." or "postgres://..." opens PostgreSQL, a path ending in .sqlite or .db an SQLite
// file (made if missing). Null with error set for anything else, or when the database cannot be
// opened or its tables made.
std::unique_ptr<Store> OpenStore(const std::string& db, std::string& error);
