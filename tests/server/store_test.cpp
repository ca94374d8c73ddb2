// The store on SQLite and, under tests/with_postgres.sh, on PostgreSQL: submissions new, kept or
// refused past their bounds; the queue's fair turns, its retries and held runs; verdicts, files
// and tables; the wake of a waiting worker; rebuilt generations; the page queries' indexes.
#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/store.h"
#include "server/store_sql.h"
#include "tests/temp_dir.h"

namespace {
const char* const DAY = "2026-12-14T10:00:00Z";
// Bounds that no case here reaches unless it means to.
constexpr SubmitLimits WIDE = {1000, 1000, int64_t(1) << 40, int64_t(1) << 40};

std::string Id(int n) {
    char id[33];
    std::snprintf(id, sizeof id, "%032x", n);
    return id;
}

RunOutcome Verified(int stage, int score, const std::string& board_day = "") {
    RunOutcome o;
    o.verified = true;
    o.stage = stage;
    o.score = score;
    o.result = "over";
    o.passes = 100;
    o.game = "1.0";
    o.math = 1;
    o.board_day = board_day;
    return o;
}

RunOutcome Refused(const std::string& why) {
    RunOutcome o;
    o.reason = why;
    return o;
}

// Runs SQL on PostgreSQL outside the store; false with the server's message.
bool PgExec(PGconn* conn, const std::string& sql, std::string* result = nullptr) {
    PGresult* r = PQexec(conn, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (ok && result != nullptr) {
        result->clear();
        for (int row = 0; row < PQntuples(r); ++row) *result += std::string(PQgetvalue(r, row, 0)) + "\n";
    }
    if (!ok) ADD_FAILURE() << sql << ": " << PQerrorMessage(conn);
    PQclear(r);
    return ok;
}

class StoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgresql") {
            const char* url = std::getenv("VANDREL_TEST_PG");
            if (url == nullptr) GTEST_SKIP() << "no PostgreSQL here: tests/with_postgres.sh runs these";
            db_ = url;
            // A throw-away database: every test starts from an empty one.
            PGconn* conn = PQconnectdb(url);
            ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
            PgExec(conn, "SET client_min_messages = warning; DROP SCHEMA public CASCADE; CREATE SCHEMA public");
            PQfinish(conn);
        } else {
            db_ = dir_.File("scores.sqlite");
        }
        store_ = Open();
        ASSERT_TRUE(store_);
    }

    std::unique_ptr<Store> Open() {
        std::string error;
        std::unique_ptr<Store> store = OpenStore(db_, error);
        EXPECT_TRUE(store) << error;
        return store;
    }
    void Claim(const std::string& key) { store_->ClaimPlayer(key, key, "hash of " + key, DAY); }
    AddedRun Add(int n, const std::string& key, const std::string& address = "10.0.0.1",
                 const std::string& body = "a run's file", const SubmitLimits& limits = WIDE) {
        return store_->AddRun({Id(n), key, body, address, DAY}, limits);
    }
    // Takes the next run of the queue, which must be the one expected.
    QueuedRun Take(int expected, Queue queue = Queue::SERVE) {
        QueuedRun run;
        EXPECT_TRUE(store_->TakeRun(queue, run)) << "nothing to take, " << Id(expected) << " expected";
        EXPECT_EQ(run.id, Id(expected));
        return run;
    }
    bool Postgres() const { return GetParam() == "postgresql"; }
    // A number the database works out, asked outside the store.
    int64_t Count(const std::string& sql) {
        std::string value;
        if (Postgres()) {
            PGconn* conn = PQconnectdb(db_.c_str());
            PgExec(conn, sql, &value);
            PQfinish(conn);
        } else {
            sqlite3* db = nullptr;
            sqlite3_open(db_.c_str(), &db);
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
                value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            }
            sqlite3_finalize(s);
            sqlite3_close(db);
        }
        return value.empty() ? -1 : std::stoll(value);
    }

    TempDir dir_;
    std::string db_;
    std::unique_ptr<Store> store_;
};

TEST_P(StoreTest, ASubmissionIsAddedKeptWithItsOwnerOrRefusedPastABound) {
    for (const char* key : {"ace", "bob", "cat"}) Claim(key);
    const SubmitLimits tight = {2, 2, 3000, 2500};
    const struct {
        const char* player;
        const char* address;
        int id;
        size_t bytes;
        AddOutcome outcome;
        const char* says;  // the owner when kept, the reason's start when refused
    } steps[] = {
        {"ace", "A", 1, 1000, AddOutcome::ADDED, ""},
        {"ace", "A", 1, 1000, AddOutcome::KEPT, "ace"},
        {"bob", "B", 1, 1000, AddOutcome::KEPT, "ace"},  // whoever sends it, whatever their bounds
        {"bob", "A", 2, 1000, AddOutcome::ADDED, ""},
        {"bob", "A", 3, 1000, AddOutcome::REFUSED, "2 runs from this address are waiting"},
        {"ace", "B", 3, 1000, AddOutcome::ADDED, ""},
        {"ace", "C", 4, 100, AddOutcome::REFUSED, "2 runs of ace are waiting"},
        {"cat", "B", 5, 2500, AddOutcome::REFUSED, "the runs kept from this address would pass"},
        {"cat", "C", 6, 2600, AddOutcome::REFUSED, "the runs kept of cat would pass"},
        {"cat", "C", 6, 2400, AddOutcome::ADDED, ""},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.player) + " sends " + Id(s.id) + " from " + s.address);
        const AddedRun added = Add(s.id, s.player, s.address, std::string(s.bytes, 'x'), tight);
        EXPECT_EQ(added.outcome, s.outcome);
        if (s.outcome == AddOutcome::REFUSED) {
            EXPECT_EQ(added.reason.rfind(s.says, 0), 0u) << added.reason;
            EXPECT_FALSE(store_->GetRun(Id(s.id))) << "a refused submission was kept";
        } else {
            EXPECT_EQ(added.run.id, Id(s.id));
            EXPECT_EQ(added.run.status, "pending");
            if (s.outcome == AddOutcome::KEPT) {
                EXPECT_EQ(added.run.player, s.says);
            }
        }
    }
    const std::optional<StoredRun> first = store_->GetRun(Id(1));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->address, "A");
    EXPECT_EQ(first->date, DAY);
    EXPECT_EQ(store_->PendingRuns(), 4);
}

TEST_P(StoreTest, TheQueueGoesRoundTheSubmittersSoNoneWaitsBehindAFlood) {
    for (const char* key : {"f1", "f2", "f3", "h1", "h2"}) Claim(key);
    // Two floods from their own addresses, a third from one player on many, then an honest run.
    for (int i = 0; i < 4; ++i) Add(1 + i, "f1", "A");
    for (int i = 0; i < 4; ++i) Add(11 + i, "f2", "B");
    for (int i = 0; i < 3; ++i) Add(21 + i, "f3", "E" + std::to_string(i));
    Add(31, "h1", "C");
    for (int expected : {1, 11, 21, 31, 2, 12, 22}) store_->FinishRun(Take(expected), Verified(0, 10));
    // A run sent now goes no later than the turn the queue is at: before what each flood still has.
    Add(32, "h2", "D");
    for (int expected : {3, 13, 23, 32, 4, 14}) store_->FinishRun(Take(expected), Verified(0, 10));
    QueuedRun none;
    EXPECT_FALSE(store_->TakeRun(Queue::SERVE, none));
}

TEST_P(StoreTest, OnlyAVerifiedRunsFileIsServedAndARefusedOneKeepsNoFile) {
    Claim("ace");
    const SubmitLimits bytes = {10, 10, 5000, 5000};
    Add(1, "ace", "A", std::string(3000, 'v'), bytes);
    EXPECT_FALSE(store_->GetReplay(Id(1))) << "a pending run's file is served";
    store_->FinishRun(Take(1), Verified(3, 420, "2026-12-14"));
    EXPECT_EQ(store_->GetReplay(Id(1)), std::string(3000, 'v'));
    const std::optional<StoredRun> kept = store_->GetRun(Id(1));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->status, "verified");
    EXPECT_EQ(kept->score, 420);
    EXPECT_EQ(kept->board_day, "2026-12-14");
    EXPECT_EQ(kept->verifications, 1);

    Add(2, "ace", "A", std::string(1500, 'r'), bytes);
    store_->FinishRun(Take(2), Refused("desync at pass 7"));
    const std::optional<StoredRun> refused = store_->GetRun(Id(2));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, "rejected");
    EXPECT_EQ(refused->reason, "desync at pass 7");
    EXPECT_FALSE(store_->GetReplay(Id(2)));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM bodies"), 1);
    // Its bytes count no more: 3000 kept, 1900 more fit under 5000.
    EXPECT_EQ(Add(3, "ace", "A", std::string(1900, 'n'), bytes).outcome, AddOutcome::ADDED);

    const std::vector<TableEntry> stage = store_->StageTable(3, 10);
    ASSERT_EQ(stage.size(), 1u);
    EXPECT_EQ(stage[0].run, Id(1));
    EXPECT_EQ(stage[0].player, "ace");
    EXPECT_EQ(store_->DailyTable("2026-12-14", 10).size(), 1u);
    EXPECT_TRUE(store_->DailyTable("2026-12-15", 10).empty());
    EXPECT_TRUE(store_->StageTable(0, 10).empty());
}

TEST_P(StoreTest, TablesShowEachPlayersBestOnceAndAPlayersPageEveryRunBestFirst) {
    store_->ClaimPlayer("ace", "AcE", "hash", DAY);
    Claim("bob");
    const struct {
        int id;
        const char* player;
        int score;
    } runs[] = {{1, "ace", 300}, {2, "bob", 500}, {3, "ace", 700}, {4, "ace", 700}, {5, "bob", 100}};
    for (const auto& r : runs) {
        Add(r.id, r.player);
        store_->FinishRun(Take(r.id), Verified(2, r.score));
    }
    std::vector<std::string> table;
    for (const TableEntry& e : store_->StageTable(2, 10)) {
        table.push_back(std::to_string(e.rank) + " " + e.player + " " + std::to_string(e.score) + " " + e.run);
    }
    // The name as first written; a tie goes to the earlier run.
    EXPECT_EQ(table, (std::vector<std::string>{"1 AcE 700 " + Id(3), "2 bob 500 " + Id(2)}));
    std::vector<std::string> page;
    for (const TableEntry& e : store_->PlayerRuns("ace", 10)) page.push_back(e.run + " " + e.date);
    EXPECT_EQ(page, (std::vector<std::string>{Id(3) + " " + DAY, Id(4) + " " + DAY, Id(1) + " " + DAY}));
    EXPECT_EQ(store_->PlayerRuns("ace", 1).size(), 1u);
    EXPECT_TRUE(store_->PlayerRuns("nobody", 10).empty());

    const int64_t before = store_->TablesVersion();
    EXPECT_EQ(store_->RemoveRun(Id(3)), 1);
    EXPECT_GT(store_->TablesVersion(), before);
    EXPECT_EQ(store_->StageTable(2, 10)[0].run, Id(4));
    EXPECT_EQ(store_->RemovePlayer("bob"), 2);
    EXPECT_EQ(store_->StageTable(2, 10).size(), 1u);
    EXPECT_FALSE(store_->FindPlayer("bob"));
    EXPECT_EQ(store_->FindPlayer("ace")->name, "AcE");
}

TEST_P(StoreTest, TheServersOwnFailuresRequeueARunThenHoldItForTheOperator) {
    Claim("ace");
    Add(1, "ace");
    for (int failure = 1; failure < MAX_VERIFY_FAILURES; ++failure) {
        EXPECT_FALSE(store_->FailRun(Take(1), "the verification was killed", 0)) << failure;
    }
    EXPECT_TRUE(store_->FailRun(Take(1), "the verification took longer than 30 s", 0));
    QueuedRun none;
    EXPECT_FALSE(store_->TakeRun(Queue::SERVE, none));
    const std::vector<StoredRun> listed = store_->ListRuns();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].status, "held");
    EXPECT_EQ(listed[0].reason, "the verification took longer than 30 s");
    EXPECT_EQ(listed[0].failures, MAX_VERIFY_FAILURES);
    // The player is never told a failure of the server's.
    EXPECT_EQ(store_->GetRun(Id(1))->status, "pending");
    EXPECT_EQ(store_->GetRun(Id(1))->reason, "");

    EXPECT_EQ(store_->RetryHeld("all"), 1);
    // A failure waits before its next try.
    EXPECT_FALSE(store_->FailRun(Take(1), "fork failed", 3600));
    EXPECT_FALSE(store_->TakeRun(Queue::SERVE, none));
    EXPECT_EQ(store_->ListRuns()[0].status, "pending");
}

TEST_P(StoreTest, ARunInHandGoesBackWhenItsProcessStopsOrDies) {
    Claim("ace");
    Add(1, "ace");
    Add(2, "ace");
    std::string error;
    ASSERT_TRUE(store_->OwnQueue(Queue::SERVE, error)) << error;
    store_->ReleaseRun(Take(1));
    Take(1);
    // The process dies with the run in hand: the next one to serve the queue takes it.
    store_.reset();
    store_ = Open();
    ASSERT_TRUE(store_->OwnQueue(Queue::SERVE, error)) << error;
    Take(1);
    // A second server on the same SQLite file is refused; on PostgreSQL any number serve.
    std::unique_ptr<Store> second = Open();
    EXPECT_EQ(second->OwnQueue(Queue::SERVE, error), Postgres());
    if (!Postgres()) {
        EXPECT_NE(error.find("is served by another vandrel-scores process"), std::string::npos) << error;
    }
    // A rebuild beside it is another role.
    EXPECT_TRUE(second->OwnQueue(Queue::REBUILD, error)) << error;
}

TEST_P(StoreTest, ANewRunWakesAWaitingWorkerAtOnce) {
    Claim("ace");
    std::unique_ptr<Store> worker = Open();
    std::atomic<bool> stop{false};
    // Its first wait starts it listening.
    worker->WaitForWork(1, stop);
    const auto start = std::chrono::steady_clock::now();
    auto woken = std::async(std::launch::async, [&] { return worker->WaitForWork(60000, stop); });
    // Let it settle into its wait (a wake before it would be heard too).
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Add(1, "ace");
    EXPECT_TRUE(woken.get());
    // Wide: the machine may be loaded; the wait alone would take a minute.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // With nothing queued, a stop ends the wait.
    stop = true;
    EXPECT_FALSE(worker->WaitForWork(60000, stop));
}

TEST_P(StoreTest, ASecretIsMadeOnceForEveryProcess) {
    const std::string secret = store_->Secret("daily");
    EXPECT_EQ(secret.size(), 64u);
    EXPECT_EQ(secret.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(Open()->Secret("daily"), secret);
    EXPECT_NE(store_->Secret("tokens"), secret);
}

TEST_P(StoreTest, ARebuildFillsANewGenerationAndServesItOnlyWhenComplete) {
    Claim("ace");
    Claim("bob");
    Add(1, "ace");
    store_->FinishRun(Take(1), Verified(0, 100));
    Add(2, "bob");
    store_->FinishRun(Take(2), Verified(0, 50));
    Add(3, "bob");
    store_->FinishRun(Take(3), Refused("desync at pass 9"));
    std::string error;
    ASSERT_TRUE(store_->OwnQueue(Queue::REBUILD, error)) << error;

    const RebuildState begun = store_->BeginRebuild(DAY);
    EXPECT_EQ(begun.generation, 2);
    EXPECT_EQ(begun.queued, 2) << "the refused run has no file to verify again";
    // A run sent meanwhile is queued for both generations.
    Add(4, "ace");
    EXPECT_EQ(store_->RebuildProgress().queued, 3);
    store_->FinishRun(Take(4), Verified(0, 80));
    // New rules: bob's run no longer holds.
    store_->FinishRun(Take(1, Queue::REBUILD), Verified(0, 100));
    store_->FinishRun(Take(2, Queue::REBUILD), Refused("the run scored 40"));
    EXPECT_FALSE(store_->SwitchIfComplete(DAY));
    EXPECT_EQ(store_->StageTable(0, 10).size(), 2u) << "the old tables are served meanwhile";
    int from = 0, to = 0;
    std::vector<VerdictChange> changes = store_->DiffGenerations(from, to);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 2);
    ASSERT_EQ(changes.size(), 2u);  // bob's run refused, ace's run 4 not yet verified again
    EXPECT_EQ(changes[0].id, Id(2));
    EXPECT_EQ(changes[0].after.status, "rejected");

    store_->FinishRun(Take(4, Queue::REBUILD), Verified(0, 80));
    EXPECT_EQ(store_->RebuildProgress().queued, 0);
    EXPECT_TRUE(store_->SwitchIfComplete(DAY));
    EXPECT_EQ(store_->RebuildProgress().generation, 0);
    std::vector<std::string> players;
    for (const TableEntry& e : store_->StageTable(0, 10)) players.push_back(e.player);
    EXPECT_EQ(players, std::vector<std::string>{"ace"});
    EXPECT_EQ(store_->GetRun(Id(3))->reason, "desync at pass 9") << "a refusal is carried over";
    EXPECT_FALSE(store_->GetReplay(Id(2))) << "a file no generation lists any more is kept";
    changes = store_->DiffGenerations(from, to);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 2);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].player, "bob");
    EXPECT_EQ(changes[0].before.score, 50);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM bodies"), 2);
    // The next one verifies the two files kept.
    EXPECT_EQ(store_->BeginRebuild(DAY).queued, 2);
}

// Every query a page view or a worker's turn makes finds its rows through an index, and none reads
// the files: what a page costs does not grow with the bytes stored.
TEST_P(StoreTest, EveryPageQueryHasItsIndexAndNoneReadsAFile) {
    const struct {
        Sql statement;
        std::vector<std::string> params;
        const char* index;  // the one that finds its rows, where a key's own would not do
    } queries[] = {
        {Sql::STAGE_TABLE, {"3", "100"}, "verdicts_by_stage"},
        {Sql::DAILY_TABLE, {"2026-12-14", "100"}, "verdicts_by_day"},
        {Sql::PLAYER_RUNS, {"ace", "100"}, "verdicts_by_player"},
        {Sql::RUN_BY_ID, {Id(1)}, ""},
        {Sql::GET_META, {"tables"}, ""},
        {Sql::PENDING_RUNS, {}, ""},
        {Sql::PENDING_OF_ADDRESS, {"A"}, "queue_of_address"},
        {Sql::PENDING_OF_PLAYER, {"1"}, "queue_of_player"},
        {Sql::QUEUE_FRONT, {"4"}, ""},
        {Sql::TAKE_SERVED, {"4", "0"}, "queue_order"},
        {Sql::FIND_PLAYER, {"ace"}, ""},
    };
    for (const auto& q : queries) {
        std::string text = SqlText(q.statement, Postgres());
        SCOPED_TRACE(text);
        std::string plan;
        if (Postgres()) {
            PGconn* conn = PQconnectdb(db_.c_str());
            std::string args;
            for (const std::string& p : q.params) args += (args.empty() ? "'" : ", '") + p + "'";
            // With sequential scans made dear, any the plan keeps has no index to go by.
            PgExec(conn, "SET enable_seqscan = off");
            PgExec(conn, "BEGIN");
            PgExec(conn, "PREPARE q AS " + text);
            PgExec(conn, "EXPLAIN EXECUTE q" + (args.empty() ? "" : "(" + args + ")"), &plan);
            PgExec(conn, "ROLLBACK");
            PQfinish(conn);
            EXPECT_EQ(plan.find("Seq Scan"), std::string::npos) << plan;
        } else {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(db_.c_str(), &db), SQLITE_OK);
            sqlite3_stmt* s = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + text).c_str(), -1, &s, nullptr), SQLITE_OK)
                << sqlite3_errmsg(db);
            for (size_t i = 0; i < q.params.size(); ++i) {
                sqlite3_bind_text(s, static_cast<int>(i) + 1, q.params[i].c_str(), -1, SQLITE_TRANSIENT);
            }
            while (sqlite3_step(s) == SQLITE_ROW) plan += std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 3))) + "\n";
            sqlite3_finalize(s);
            sqlite3_close(db);
            // "SCAN t" reads the whole table, "SEARCH t USING ..." finds its rows; a subquery's rows
            // ("best", "(subquery-4)") are what it found.
            for (size_t at = plan.find("SCAN "); at != std::string::npos; at = plan.find("SCAN ", at + 1)) {
                const std::string line = plan.substr(at, plan.find('\n', at) - at);
                EXPECT_TRUE(line == "SCAN best" || line.rfind("SCAN (subquery-", 0) == 0) << plan;
            }
        }
        EXPECT_EQ(plan.find("bodies"), std::string::npos) << plan;
        // PostgreSQL weighs its indexes by their tables' sizes, and these are empty: any index that
        // avoids a sequential scan will do for it. SQLite's choice shows the index is the right one
        // (both have the same layout).
        if (!Postgres()) {
            EXPECT_NE(plan.find(q.index), std::string::npos) << plan;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sqlite, StoreTest, ::testing::Values("sqlite"));
INSTANTIATE_TEST_SUITE_P(Postgres, StoreTest, ::testing::Values("postgresql"));
}  // namespace
