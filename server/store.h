// The score server's storage: players, runs with their queue, the verdicts of each generation of
// the tables and the request counts, behind one interface over SQLite or PostgreSQL.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A run as the server keeps it; the figures are the server's own, set when it was verified.
struct StoredRun {
    std::string id;
    // "pending", "verified" or "rejected"; "held" in ListRuns for a run whose verification failed
    // (the server's failure, not the file's) too often: it waits for `admin retry`, and reads as
    // pending everywhere else.
    std::string status;
    std::string reason;   // why it was rejected or held
    std::string player;   // the name as its player first wrote it
    int stage = 0;
    int score = 0;
    std::string result;  // clear, over or left
    int64_t passes = 0;
    std::string game;
    int math = 0;
    int64_t seed = 0;       // the session's seed
    std::string date;       // when the server received it, UTC
    std::string address;    // the address it came from, as the front door trusted it ("" before it was kept)
    std::string board_day;  // the daily board it counts on, "" for none
    int verifications = 0;  // how many times a verdict was stored (once, unless something is wrong)
    int failures = 0;       // verifications that failed on the server's side since the last verdict
};

// What the verification child found, to be stored with the run.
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
    std::string board_day;  // set by the worker for a verified run: see BoardDay in daily.h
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

struct Player {
    std::string name;        // as first written
    std::string token_hash;  // as ClaimPlayer kept it
};

// A submission that passed the front door's checks.
struct RunSubmission {
    std::string id;        // 32 hex digits, named by the caller
    std::string name_key;  // the player's, claimed before
    std::string body;
    std::string address;   // the submitter's, as the front door trusts it
    std::string received;  // UTC, 2026-12-14T18:45:01Z
};

// What one address and one player may have kept at once; a submission past any is refused.
struct SubmitLimits {
    int pending_per_address;
    int pending_per_player;
    int64_t bytes_per_address;  // the replay bytes kept: pending and verified runs (refused ones keep none)
    int64_t bytes_per_player;
};

enum class AddOutcome {
    ADDED,    // new, queued
    KEPT,     // this id was kept already: the run says whose it is and what became of it
    REFUSED,  // a limit was passed: reason says which
};
struct AddedRun {
    AddOutcome outcome = AddOutcome::REFUSED;
    StoredRun run;
    std::string reason;
};

// Two queues over the same runs: the served tables' own, and the one `rebuild` fills when it
// re-verifies every kept run into a new generation of the tables.
enum class Queue { SERVE, REBUILD };

// A run taken from a queue: its verdict must be given (FinishRun, FailRun or ReleaseRun) before
// the next take on the same store.
struct QueuedRun {
    std::string id;
    std::string body;
    std::string received;
    int64_t seq = 0;
    int generation = 0;
};

// The server gives up on a run after this many failed verifications (killed, out of time, not
// started): it is held for the operator.
constexpr int MAX_VERIFY_FAILURES = 4;

// Where a rebuild stands.
struct RebuildState {
    int generation = 0;  // the one being built, 0 when none
    int64_t queued = 0;  // runs still to verify (held ones included)
    int64_t held = 0;
};

// A run whose verdict differs between two generations.
struct VerdictChange {
    std::string id;
    std::string player;
    StoredRun before, after;  // status "" when the generation has no verdict for it
};

class Store {
public:
    virtual ~Store() = default;

    // Names: a player is found and claimed by the key of their name's letters (the caller folds
    // it); the name as first written is what the tables show.
    virtual std::optional<Player> FindPlayer(const std::string& name_key) = 0;
    // Takes the name for this hash unless its key is taken; false when another took it first.
    virtual bool ClaimPlayer(const std::string& name_key, const std::string& name, const std::string& hash,
                             const std::string& date) = 0;
    // Gives the name a new hash in place of old_hash; false when its hash is old_hash no more.
    virtual bool ReplacePlayerHash(const std::string& name_key, const std::string& old_hash,
                                   const std::string& new_hash) = 0;

    // A random value made once per database by whichever process asks first, 64 hex digits.
    virtual std::string Secret(const std::string& name) = 0;

    // Counts one request from the address in the window that started at window_start (seconds);
    // returns the count in that window, this one included.
    virtual int64_t CountRequest(const std::string& address, int64_t window_start) = 0;

    // Queues a run unless its id is kept or a limit is passed. Keeps its file for verification. A
    // refused run's id is no keeping: the run is queued again with this file and sender (what was
    // refused may have been the file, not the run).
    virtual AddedRun AddRun(const RunSubmission& run, const SubmitLimits& limits) = 0;

    // At start: this process serves the queue (SQLite: the only one on the file, else false with
    // one line in error); runs a stopped process had taken go back to it.
    virtual bool OwnQueue(Queue queue, std::string& error) = 0;
    // The next run to verify, taken so that no other taker (in any process) gets it; false when
    // none is due. The served queue goes fairly across submitters: a run waits for at most one run
    // of each other address and player ahead of it.
    virtual bool TakeRun(Queue queue, QueuedRun& run) = 0;
    // Stores the child's verdict. A refused run keeps its id and reason; its file goes at once.
    virtual void FinishRun(const QueuedRun& run, const RunOutcome& outcome) = 0;
    // The server failed to verify it: back to the queue after a wait (first_wait_seconds, then
    // four times longer after each failure), or held after MAX_VERIFY_FAILURES. True when held.
    virtual bool FailRun(const QueuedRun& run, const std::string& why, int first_wait_seconds) = 0;
    // Back to the queue as it was (the process is stopping).
    virtual void ReleaseRun(const QueuedRun& run) = 0;
    // Waits up to timeout_ms for a new run to be queued (by any process on PostgreSQL, by this
    // one on SQLite), or until stop is set. True when woken by a new run.
    virtual bool WaitForWork(int timeout_ms, const std::atomic<bool>& stop) = 0;
    // Runs waiting for a verdict of the served tables, those in hand and held ones included.
    virtual int64_t PendingRuns() = 0;

    virtual std::optional<StoredRun> GetRun(const std::string& id) = 0;
    // The file of a verified run; none for a pending or refused one.
    virtual std::optional<std::string> GetReplay(const std::string& id) = 0;
    // Each player's best verified run, best first: of one stage, or on one day's daily board.
    virtual std::vector<TableEntry> StageTable(int stage, int limit) = 0;
    virtual std::vector<TableEntry> DailyTable(const std::string& day, int limit) = 0;
    // A player's verified runs, best first (ties: the earlier first), with their dates.
    virtual std::vector<TableEntry> PlayerRuns(const std::string& name_key, int limit) = 0;
    // Grows whenever what the tables show may have changed (a verdict, a removal, a new
    // generation), in any process.
    virtual int64_t TablesVersion() = 0;

    // Moderation: every run, newest first; removals return how many runs went.
    virtual std::vector<StoredRun> ListRuns() = 0;
    virtual int RemoveRun(const std::string& id) = 0;
    virtual int RemovePlayer(const std::string& name_key) = 0;
    virtual int RemoveGameVersion(const std::string& game) = 0;
    virtual int RemoveMathVersion(int math) = 0;
    // Held runs back to the queue: one, or every one with id "all". How many went.
    virtual int RetryHeld(const std::string& id) = 0;

    // Rebuild: a new generation of the tables, made from every kept file. Starts one (or joins the
    // one begun); refused runs carry their verdict over, since their files are gone.
    virtual RebuildState BeginRebuild(const std::string& date) = 0;
    virtual RebuildState RebuildProgress() = 0;
    // Serves the new generation once every run has its verdict in it; false while any is missing.
    virtual bool SwitchIfComplete(const std::string& date) = 0;
    // Verdicts that differ between the served generation and the one before it (or the one being
    // built, while a rebuild is on).
    virtual std::vector<VerdictChange> DiffGenerations(int& from, int& to) = 0;
};

// This process's count of its changes to what the tables show (verdicts, removals, a switch of
// generations), each counted once committed: what was made from the tables at a count is stale
// once the count moves. Other processes' changes show in Store::TablesVersion.
int64_t LocalTablesChanges();

// "postgresql://..." or "postgres://..." opens PostgreSQL, a path ending in .sqlite or .db an SQLite
// file (made if missing). An existing database of an older layout is brought up to this one, runs
// and names kept. Null with error set for anything else, or when the database cannot be opened or
// its tables made.
std::unique_ptr<Store> OpenStore(const std::string& db, std::string& error);
