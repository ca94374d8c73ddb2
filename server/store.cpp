// The store over either database: what each call does, in which transaction; the statements are
// store_sql.cpp's, the connections sqlite_store.cpp's and pg_store.cpp's.
#include "server/store.h"

#include <sodium.h>

#include <algorithm>
#include <ctime>
#include <functional>

#include "server/daily.h"
#include "server/database.h"
#include "server/pg_store.h"
#include "server/play.h"
#include "server/sqlite_store.h"

namespace {
// Table changes made by this process, atomic because each thread of it may add to it.
std::atomic<int64_t> local_tables_changes{0};
}  // namespace

int64_t LocalTablesChanges() { return local_tables_changes; }

// An empty text, such as a NULL column, reads as 0; anything that is not a number makes stoll
// throw.
int64_t SqlRows::Int(size_t row, int column) const {
    const std::string& text = Text(row, column);
    return text.empty() ? 0 : std::stoll(text);
}

namespace {
// Spaces of PostgreSQL's transaction locks: a submitter's address and player while their runs are
// counted and one is added, and the run's id while it is added (or a refused one queued again:
// two at once would both find it refused); the generations while one is begun or switched to
// (every AddRun holds it shared, so that each new run is queued for every generation that needs it).
enum LockSpace { ADDRESS_LOCKS = 0x7664, PLAYER_LOCKS, GENERATION_LOCKS, RUN_LOCKS };
// Any fixed number: the layout is made under this session lock, so that processes starting at
// once do not race on CREATE TABLE.
constexpr int64_t LAYOUT_LOCK = 0x76616e6472656c;
constexpr size_t SECRET_BYTES = 32;
constexpr int64_t MIB = 1 << 20;

// Indexed by Queue: the serving queue is the "current" generation's, the rebuild queue the
// "building" one's.
const char* const STATE_OF_QUEUE[] = {"current", "building"};
static_assert(sizeof STATE_OF_QUEUE / sizeof STATE_OF_QUEUE[0] == static_cast<int>(Queue::REBUILD) + 1,
              "each queue is a generation's");

// Columns in the order of the run statements (RUN_BY_ID, LIST_RUNS). With no verdict the status is
// empty: held once failures reach MAX_VERIFY_FAILURES, pending before, and a pending run shows no
// reason.
StoredRun ReadRun(const SqlRows& rows, size_t i) {
    StoredRun run;
    run.id = rows.Text(i, 0);
    run.status = rows.Text(i, 1);
    run.reason = rows.Text(i, 2);
    run.player = rows.Text(i, 3);
    run.stage = static_cast<int>(rows.Int(i, 4));
    run.score = static_cast<int>(rows.Int(i, 5));
    run.result = rows.Text(i, 6);
    run.passes = rows.Int(i, 7);
    run.game = rows.Text(i, 8);
    run.math = static_cast<int>(rows.Int(i, 9));
    run.seed = rows.Int(i, 10);
    run.date = rows.Text(i, 11);
    run.address = rows.Text(i, 12);
    run.board_day = rows.Text(i, 13);
    run.verifications = static_cast<int>(rows.Int(i, 14));
    run.failures = static_cast<int>(rows.Int(i, 15));
    if (run.status.empty()) run.status = run.failures >= MAX_VERIFY_FAILURES ? "held" : "pending";
    if (run.status == "pending") run.reason.clear();
    return run;
}

// Ranks follow the rows' order as the statement gives it, from 1.
std::vector<TableEntry> ReadTable(const SqlRows& rows) {
    std::vector<TableEntry> entries;
    for (size_t i = 0; i < rows.Count(); ++i) {
        TableEntry e;
        e.rank = static_cast<int>(i) + 1;
        e.player = rows.Text(i, 0);
        e.score = static_cast<int>(rows.Int(i, 1));
        e.stage = static_cast<int>(rows.Int(i, 2));
        e.run = rows.Text(i, 3);
        e.date = rows.Text(i, 4);
        e.game = rows.Text(i, 5);
        entries.push_back(std::move(e));
    }
    return entries;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    // Strictly longer, so a name that is only ".db" or ".sqlite" does not pass.
    return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Rounds up: one byte shows as "1 MiB", exactly 2 MiB as "2 MiB".
std::string Mib(int64_t bytes) { return std::to_string((bytes + MIB - 1) / MIB) + " MiB"; }

// 32 random bytes as 64 lowercase hex digits.
std::string NewSecret() {
    unsigned char bytes[SECRET_BYTES];
    randombytes_buf(bytes, sizeof bytes);
    char hex[SECRET_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

std::string SecretIn(Database& db, const std::string& name) {
    const std::string key = "secret " + name;
    SqlRows rows = db.Run(Sql::GET_META, {key});
    if (rows.Count() == 1) return rows.Text(0, 0);
    // Insert-if-new and a second read: when two connections make a secret at once, both return the
    // one stored first.
    db.Run(Sql::PUT_META_IF_NEW, {key, NewSecret()});
    return db.Run(Sql::GET_META, {key}).Text(0, 0);
}

class SqlStore : public Store {
public:
    explicit SqlStore(std::unique_ptr<Database> db) : db_(std::move(db)) {}

    std::optional<Player> FindPlayer(const std::string& name_key) override {
        SqlRows rows = db_->Run(Sql::FIND_PLAYER, {name_key});
        if (rows.Count() == 0) return std::nullopt;
        // Columns 1 and 2; column 0 is the player's id, which AddRun uses.
        return Player{rows.Text(0, 1), rows.Text(0, 2)};
    }
    bool ClaimPlayer(const std::string& name_key, const std::string& name, const std::string& hash,
                     const std::string& date) override {
        // True only when the statement changed exactly one row.
        return db_->Run(Sql::CLAIM_PLAYER, {name_key, name, hash, date}).changed == 1;
    }
    bool ReplacePlayerHash(const std::string& name_key, const std::string& old_hash,
                           const std::string& new_hash) override {
        return db_->Run(Sql::REPLACE_PLAYER_HASH, {name_key, old_hash, new_hash}).changed == 1;
    }
    std::string Secret(const std::string& name) override { return SecretIn(*db_, name); }

    int64_t CountRequest(const std::string& address, int64_t window_start) override {
        // Rows older than the window are dropped before the count, so the table holds only the
        // window.
        db_->Run(Sql::DROP_OLD_REQUESTS, {window_start});
        return db_->Run(Sql::COUNT_REQUEST, {address, window_start}).Int(0, 0);
    }

    AddedRun AddRun(const RunSubmission& s, const SubmitLimits& limits) override {
        AddedRun added;
        Transaction t(*db_, true);
        // Locks in a fixed order: the generation lock shared, then address, player and run id, all
        // held until the transaction ends.
        db_->LockKey(GENERATION_LOCKS, "", true);
        db_->LockKey(ADDRESS_LOCKS, s.address, false);
        db_->LockKey(PLAYER_LOCKS, s.name_key, false);
        db_->LockKey(RUN_LOCKS, s.id, false);
        // A run already kept is returned as KEPT, except a rejected one, which may be sent again.
        if (Kept(s.id, added) && added.run.status != "rejected") return added;
        // Kept set the outcome before the status was checked, so KEPT here means a rejected run
        // with this id exists.
        const bool refused = added.outcome == AddOutcome::KEPT;
        added = AddedRun();
        const SqlRows player = db_->Run(Sql::FIND_PLAYER, {s.name_key});
        if (player.Count() == 0) throw StoreError("no player has the key " + s.name_key);
        const int64_t player_id = player.Int(0, 0);
        const SqlRows by_address = db_->Run(Sql::PENDING_OF_ADDRESS, {s.address});
        const SqlRows by_player = db_->Run(Sql::PENDING_OF_PLAYER, {player_id});
        const int64_t bytes = static_cast<int64_t>(s.body.size());
        // The first limit crossed gives the reason, in this order: waiting runs per address, per
        // player, then kept bytes per address and per player; a count equal to its limit already
        // refuses, bytes refuse only when they would pass it.
        if (by_address.Int(0, 0) >= limits.pending_per_address) {
            added.reason = std::to_string(by_address.Int(0, 0)) + " runs from this address are waiting for verification";
        } else if (by_player.Int(0, 0) >= limits.pending_per_player) {
            added.reason = std::to_string(by_player.Int(0, 0)) + " runs of " + player.Text(0, 1) +
                           " are waiting for verification";
        } else if (db_->Run(Sql::KEPT_BYTES_OF_ADDRESS, {s.address}).Int(0, 0) + bytes > limits.bytes_per_address) {
            added.reason = "the runs kept from this address would pass " + Mib(limits.bytes_per_address);
        } else if (db_->Run(Sql::KEPT_BYTES_OF_PLAYER, {player_id}).Int(0, 0) + bytes > limits.bytes_per_player) {
            added.reason = "the runs kept of " + player.Text(0, 1) + " would pass " + Mib(limits.bytes_per_player);
        }
        // A refusal returns without committing.
        if (!added.reason.empty()) return added;
        // Fair turns: a run goes after every run of its address and of its player still waiting,
        // and never before the front of the queue; within a turn, in order of arrival.
        const int64_t front = db_->Run(Sql::QUEUE_FRONT, {MAX_VERIFY_FAILURES}).Int(0, 0);
        // Column 1 of the pending counts is the last turn used. With front 10, the address's last
        // turn 12 and the player's 8, the run gets 13.
        const int64_t turn = std::max({front, by_address.Int(0, 1) + 1, by_player.Int(0, 1) + 1});
        // A refused run keeps its row and seq; a new one is inserted and its seq returned, and no
        // row back means another transaction inserted the id first.
        const SqlRows seq = refused ? db_->Run(Sql::SEQS_OF_ID, {s.id})
                                    : db_->Run(Sql::ADD_RUN, {s.id, player_id, s.address, s.received, bytes});
        // Sent twice at once: the other transaction kept it first.
        if (seq.Count() == 0 && Kept(s.id, added)) return added;
        // The refused run takes the new submitter, time and size, and its old verdicts go, so it
        // is verified afresh.
        if (refused) {
            db_->Run(Sql::RESUBMIT_RUN, {seq.Int(0, 0), player_id, s.address, s.received, bytes});
            db_->Run(Sql::DELETE_VERDICTS, {seq.Int(0, 0)});
        }
        db_->Run(Sql::ADD_BODY, {seq.Int(0, 0), SqlParam::Bytes(s.body)});
        db_->Run(Sql::ENQUEUE, {seq.Int(0, 0), s.address, player_id, bytes, turn});
        // Read back inside the transaction, so the run returned is the one just added.
        added.run = *Run(s.id);
        added.outcome = AddOutcome::ADDED;
        t.Commit();
        // Rung after the commit, so a woken worker finds the row.
        db_->NotifyQueued();
        return added;
    }

    bool OwnQueue(Queue queue, std::string& error) override {
        if (!db_->OwnRole(static_cast<int>(queue), error)) return false;
        // Only the owner may say that what is marked taken is taken by nobody.
        if (!db_->IsPostgres()) db_->Run(Sql::RECOVER_QUEUE, {STATE_OF_QUEUE[static_cast<int>(queue)]});
        return true;
    }
    bool TakeRun(Queue queue, QueuedRun& run) override {
        const int64_t now = static_cast<int64_t>(std::time(nullptr));
        // PostgreSQL: the row lock is the taking, held by a transaction open until the verdict.
        if (db_->IsPostgres()) db_->Begin(true);
        try {
            const SqlRows taken = db_->Run(queue == Queue::SERVE ? Sql::TAKE_SERVED : Sql::TAKE_REBUILT,
                                           {MAX_VERIFY_FAILURES, now});
            if (taken.Count() == 1) {
                run.seq = taken.Int(0, 0);
                run.generation = static_cast<int>(taken.Int(0, 1));
                const SqlRows file = db_->Run(Sql::TAKEN_RUN, {run.seq});
                if (file.Count() == 1) {
                    run.id = file.Text(0, 0);
                    run.received = file.Text(0, 1);
                    run.body = file.Text(0, 2);
                    return true;
                }
                // Removed since it was queued.
                db_->Run(Sql::DEQUEUE, {run.generation, run.seq});
            }
            // Commits the dequeue, or ends an empty taking.
            if (db_->IsPostgres()) db_->Commit();
            return false;
        } catch (const StoreError&) {
            if (db_->IsPostgres()) Undo();
            throw;
        }
    }
    void FinishRun(const QueuedRun& run, const RunOutcome& o) override {
        InTaking([&] {
            // The verdict is stored and the run dequeued in one transaction; a rejected run's body
            // is purged and its bytes zeroed, so it no longer counts toward the kept-byte limits.
            // BUMP_TABLES moves the version TablesVersion reads.
            db_->Run(Sql::ADD_VERDICT,
                     {run.generation, run.seq, o.verified ? "verified" : "rejected", o.reason, o.stage, o.score, o.result,
                      o.passes, o.game, o.math, o.seed, o.verified ? o.board_day : ""});
            db_->Run(Sql::DEQUEUE, {run.generation, run.seq});
            if (!o.verified) {
                db_->Run(Sql::PURGE_BODY, {run.seq});
                db_->Run(Sql::ZERO_BYTES_OF_RUN, {run.seq});
            }
            db_->Run(Sql::BUMP_TABLES);
        });
        // Counted after the commit, so only committed changes count.
        ++local_tables_changes;
    }
    bool FailRun(const QueuedRun& run, const std::string& why, int first_wait_seconds) override {
        int64_t failures = 0;
        InTaking([&] {
            // FAIL_RUN returns the run's failure count; true once it reaches MAX_VERIFY_FAILURES,
            // when the run is held and no longer taken.
            const SqlRows rows = db_->Run(Sql::FAIL_RUN, {run.generation, run.seq, why,
                                                          static_cast<int64_t>(std::time(nullptr)), first_wait_seconds});
            failures = rows.Count() == 1 ? rows.Int(0, 0) : 0;
        });
        return failures >= MAX_VERIFY_FAILURES;
    }
    void ReleaseRun(const QueuedRun& run) override {
        if (db_->IsPostgres()) {
            // On PostgreSQL the rollback drops the row lock; on SQLite the taken mark is cleared.
            Undo();
        } else {
            db_->Run(Sql::RELEASE_RUN, {run.generation, run.seq});
        }
    }
    bool WaitForWork(int timeout_ms, const std::atomic<bool>& stop) override {
        return db_->WaitForQueued(timeout_ms, stop);
    }
    int64_t PendingRuns() override { return db_->Run(Sql::PENDING_RUNS).Int(0, 0); }

    std::optional<StoredRun> GetRun(const std::string& id) override {
        std::optional<StoredRun> run = Run(id);
        // A held run is shown as pending, with no reason; ListRuns shows it as held.
        if (run && run->status == "held") {
            run->status = "pending";
            run->reason.clear();
        }
        return run;
    }
    std::optional<std::string> GetReplay(const std::string& id) override {
        SqlRows rows = db_->Run(Sql::GET_REPLAY, {id});
        if (rows.Count() == 0) return std::nullopt;
        return rows.Text(0, 0);
    }
    std::vector<TableEntry> StageTable(int stage, int limit) override {
        return ReadTable(db_->Run(Sql::STAGE_TABLE, {stage, limit}));
    }
    std::vector<TableEntry> DailyTable(const std::string& day, int limit) override {
        return ReadTable(db_->Run(Sql::DAILY_TABLE, {day, limit}));
    }
    std::vector<TableEntry> PlayerRuns(const std::string& name_key, int limit) override {
        return ReadTable(db_->Run(Sql::PLAYER_RUNS, {name_key, limit}));
    }
    int64_t TablesVersion() override { return db_->Run(Sql::GET_META, {"tables"}).Int(0, 0); }

    std::vector<StoredRun> ListRuns() override {
        const SqlRows rows = db_->Run(Sql::LIST_RUNS);
        std::vector<StoredRun> runs;
        for (size_t i = 0; i < rows.Count(); ++i) runs.push_back(ReadRun(rows, i));
        return runs;
    }
    int RemoveRun(const std::string& id) override { return Remove(Sql::SEQS_OF_ID, id, false); }
    int RemovePlayer(const std::string& name_key) override { return Remove(Sql::SEQS_OF_PLAYER, name_key, true); }
    int RemoveGameVersion(const std::string& game) override { return Remove(Sql::SEQS_OF_GAME, game, false); }
    int RemoveMathVersion(int math) override { return Remove(Sql::SEQS_OF_MATH, math, false); }
    // The bell rings even when no held run changed.
    int RetryHeld(const std::string& id) override {
        const int64_t changed = db_->Run(Sql::RETRY_HELD, {MAX_VERIFY_FAILURES, id}).changed;
        db_->NotifyQueued();
        return static_cast<int>(changed);
    }

    RebuildState BeginRebuild(const std::string& date) override {
        {
            Transaction t(*db_, true);
            // Exclusive, so it waits for each AddRun in progress: every run is then either queued
            // by QUEUE_ALL_KEPT or added after, holding the lock shared.
            db_->LockKey(GENERATION_LOCKS, "", false);
            // Only one generation is built at a time; a second process joins it.
            if (Generation("building") == 0) {
                const int64_t next = db_->Run(Sql::NEW_GENERATION, {date}).Int(0, 0);
                db_->Run(Sql::DROP_OLD_QUEUES);
                db_->Run(Sql::QUEUE_ALL_KEPT, {next});
                db_->Run(Sql::CARRY_REFUSALS, {next});
            }
            t.Commit();
        }
        // Rung after the commit, so workers find the new queue.
        db_->NotifyQueued();
        return RebuildProgress();
    }
    RebuildState RebuildProgress() override {
        RebuildState state;
        // Generation 0 when none is building, with queued and held left at 0.
        state.generation = Generation("building");
        if (state.generation != 0) {
            const SqlRows counts = db_->Run(Sql::QUEUE_COUNTS, {state.generation, MAX_VERIFY_FAILURES});
            state.queued = counts.Int(0, 0);
            state.held = counts.Int(0, 1);
        }
        return state;
    }
    bool SwitchIfComplete(const std::string& date) override {
        Transaction t(*db_, true);
        // Taken exclusive and the state read again under it, so two processes do not both switch.
        db_->LockKey(GENERATION_LOCKS, "", false);
        const int building = Generation("building");
        if (building == 0) return true;  // another process switched
        // Runs still queued: not complete.
        if (db_->Run(Sql::QUEUE_COUNTS, {building, MAX_VERIFY_FAILURES}).Int(0, 0) != 0) return false;
        db_->Run(Sql::SWITCH_GENERATIONS, {date});
        // The generation before is kept for `admin diff`; older ones go, and the files no
        // generation lists (refused by the new rules).
        db_->Run(Sql::DROP_OLD_QUEUES);
        db_->Run(Sql::DROP_OLDER_VERDICTS);
        db_->Run(Sql::DROP_OLDER_GENERATIONS);
        db_->Run(Sql::PURGE_UNNEEDED_BODIES);
        db_->Run(Sql::ZERO_BYTES_WITHOUT_BODY);
        db_->Run(Sql::BUMP_TABLES);
        t.Commit();
        ++local_tables_changes;
        return true;
    }
    std::vector<VerdictChange> DiffGenerations(int& from, int& to) override {
        const int current = Generation("current");
        const int building = Generation("building");
        // While one is building, current is compared with it; otherwise the latest older
        // generation with current. No generation before gives from 0 and no changes.
        from = building != 0 ? current : static_cast<int>(db_->Run(Sql::LATEST_OLD_GENERATION).Int(0, 0));
        to = building != 0 ? building : current;
        std::vector<VerdictChange> changes;
        if (from == 0) return changes;
        const SqlRows rows = db_->Run(Sql::DIFF_GENERATIONS, {from, to});
        for (size_t i = 0; i < rows.Count(); ++i) {
            VerdictChange c;
            c.id = rows.Text(i, 0);
            c.player = rows.Text(i, 1);
            for (int side = 0; side < 2; ++side) {
                StoredRun& r = side == 0 ? c.before : c.after;
                // Column 0 is the id and 1 the player, 2 to 7 the before side, 8 to 13 the after
                // side.
                const int at = 2 + side * 6;
                r.status = rows.Text(i, at);
                r.reason = rows.Text(i, at + 1);
                r.stage = static_cast<int>(rows.Int(i, at + 2));
                r.score = static_cast<int>(rows.Int(i, at + 3));
                r.passes = rows.Int(i, at + 4);
                r.board_day = rows.Text(i, at + 5);
            }
            changes.push_back(std::move(c));
        }
        return changes;
    }

private:
    std::optional<StoredRun> Run(const std::string& id) {
        SqlRows rows = db_->Run(Sql::RUN_BY_ID, {id});
        if (rows.Count() == 0) return std::nullopt;
        return ReadRun(rows, 0);
    }
    bool Kept(const std::string& id, AddedRun& added) {
        // Through GetRun, so a held run is reported as pending.
        std::optional<StoredRun> run = GetRun(id);
        if (!run) {
            // A run kept before ids were plays, found by its play; refused, it holds nothing.
            const SqlRows alias = db_->Run(Sql::RUN_ID_OF_PLAY, {id});
            if (alias.Count() == 1) run = GetRun(alias.Text(0, 0));
            if (run && run->status == "rejected") run.reset();
        }
        if (!run) return false;
        added.outcome = AddOutcome::KEPT;
        added.run = *run;
        return true;
    }
    int Generation(const char* state) {
        const SqlRows rows = db_->Run(Sql::GENERATION_IN_STATE, {state});
        // 0 when no generation is in that state.
        return rows.Count() == 0 ? 0 : static_cast<int>(rows.Int(0, 0));
    }
    // The statements that end a taking: in the transaction TakeRun opened (PostgreSQL) or one of
    // their own.
    void InTaking(const std::function<void()>& statements) {
        if (db_->IsPostgres()) {
            try {
                statements();
                db_->Commit();
            } catch (const StoreError&) {
                Undo();
                throw;
            }
        } else {
            Transaction t(*db_, true);
            statements();
            t.Commit();
        }
    }
    // A failing rollback is swallowed, so the error that led here is the one rethrown.
    void Undo() {
        try {
            db_->Rollback();
        } catch (const StoreError&) {
            // The connection is gone, and the transaction with it.
        }
    }
    // Each run's rows go in this order, its run row last; with player set, the player row whose
    // name key is the value goes too. Returns the runs removed; the tables version is bumped even
    // when none were.
    int Remove(Sql which, const SqlParam& value, bool player) {
        Transaction t(*db_, true);
        const SqlRows seqs = db_->Run(which, {value});
        for (size_t i = 0; i < seqs.Count(); ++i) {
            const int64_t seq = seqs.Int(i, 0);
            for (Sql s : {Sql::DELETE_BODY, Sql::DELETE_PLAYS, Sql::DELETE_QUEUED, Sql::DELETE_VERDICTS,
                          Sql::DELETE_RUN}) {
                db_->Run(s, {seq});
            }
        }
        if (player) db_->Run(Sql::DELETE_PLAYER, {value});
        db_->Run(Sql::BUMP_TABLES);
        t.Commit();
        ++local_tables_changes;
        return static_cast<int>(seqs.Count());
    }

    std::unique_ptr<Database> db_;
};

// Makes the layout, or brings an older one up to it, in one transaction.
void Lay(Database& db) {
    Transaction t(db, true);
    // When the statement gives 0 the schema is laid anew; otherwise the upgrade script runs, then
    // board days and plays are filled in.
    if (db.Run(Sql::OLD_LAYOUT).Int(0, 0) == 0) {
        db.Script(SchemaScript(db.IsPostgres()));
    } else {
        db.Script(UpgradeScript(db.IsPostgres()));
        const std::string secret = SecretIn(db, BOARD_SECRET);
        const SqlRows verified = db.Run(Sql::VERIFIED_FOR_BOARD_DAYS);
        for (size_t i = 0; i < verified.Count(); ++i) {
            const std::string day = BoardDay(verified.Int(i, 1), verified.Text(i, 2), secret);
            // A verified run whose board day comes out empty keeps none.
            if (!day.empty()) db.Run(Sql::SET_BOARD_DAY, {verified.Int(i, 0), day});
        }
        // Their ids stay their files' hashes; their plays are noted beside them, one file read at a time.
        const SqlRows kept = db.Run(Sql::KEPT_BODIES);
        // Bodies are read one per statement, so only one file is in memory at a time; a file that
        // does not parse as a run replay gets no play.
        for (size_t i = 0; i < kept.Count(); ++i) {
            const SqlRows file = db.Run(Sql::BODY_OF_RUN, {kept.Int(i, 0)});
            Replay replay;
            std::string error;
            if (file.Count() == 1 && ParseReplay(file.Text(0, 0), replay, error) && IsRunReplayFormat(replay.format)) {
                db.Run(Sql::ADD_PLAY, {PlayId(replay), kept.Int(i, 0)});
            }
        }
    }
    t.Commit();
}
}  // namespace

std::unique_ptr<Store> OpenStore(const std::string& db, std::string& error) {
    if (sodium_init() < 0) {
        error = "libsodium cannot start";
        return nullptr;
    }
    // rfind at 0 matches only at the start: a prefix test.
    const bool postgres = db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
    // Anything else would become a new SQLite file named after it (a libpq keyword string too).
    if (!postgres && !EndsWith(db, ".sqlite") && !EndsWith(db, ".db")) {
        error = "--db takes postgresql://... or an SQLite file whose name ends in .sqlite or .db";
        return nullptr;
    }
    std::unique_ptr<Database> database = postgres ? OpenPgDatabase(db, error) : OpenSqliteDatabase(db, error);
    if (!database) return nullptr;
    try {
        // An upgrade copies every kept file once: no time limit on its statements.
        if (postgres) {
            // The session lock waits while another process lays the tables; statement_timeout 0
            // applies to this connection until the RESET.
            database->Script("SET statement_timeout = 0; SELECT pg_advisory_lock(" + std::to_string(LAYOUT_LOCK) + ")");
        }
        Lay(*database);
        if (postgres) {
            database->Script("SELECT pg_advisory_unlock(" + std::to_string(LAYOUT_LOCK) + "); RESET statement_timeout");
        }
    } catch (const StoreError& e) {
        error = std::string("cannot make the tables: ") + e.what();
        return nullptr;
    }
    return std::make_unique<SqlStore>(std::move(database));
}
