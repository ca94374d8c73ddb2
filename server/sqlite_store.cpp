// The SQLite store: every statement prepared with bound parameters, one connection per Store.
#include "server/sqlite_store.h"

#include <sqlite3.h>

#include <stdexcept>
#include <utility>

namespace {
// Waits this long for another connection's write lock before a statement fails.
constexpr int BUSY_TIMEOUT_MS = 10000;

const char* const SCHEMA =
    "PRAGMA journal_mode=WAL;"
    "CREATE TABLE IF NOT EXISTS players (name TEXT PRIMARY KEY, token_hash TEXT NOT NULL, created TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS runs (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE,"
    " player TEXT NOT NULL, body BLOB NOT NULL, status TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '',"
    " stage INTEGER NOT NULL DEFAULT 0, score INTEGER NOT NULL DEFAULT 0, result TEXT NOT NULL DEFAULT '',"
    " passes INTEGER NOT NULL DEFAULT 0, game TEXT NOT NULL DEFAULT '', math INTEGER NOT NULL DEFAULT 0,"
    " seed INTEGER NOT NULL DEFAULT 0, received TEXT NOT NULL, verifications INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX IF NOT EXISTS runs_status ON runs (status, seq);"
    "CREATE INDEX IF NOT EXISTS runs_stage ON runs (stage, score);"
    "CREATE TABLE IF NOT EXISTS requests (address TEXT NOT NULL, window_start INTEGER NOT NULL,"
    " count INTEGER NOT NULL, PRIMARY KEY (address, window_start));";

const char* const RUN_FIELDS =
    "id, status, reason, player, stage, score, result, passes, game, math, seed, received, verifications";

// One prepared statement: bind by position from 1, step, read columns from 0.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) Throw();
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int i, const std::string& text) {
        Check(sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& BindBlob(int i, const std::string& bytes) {
        Check(sqlite3_bind_blob(stmt_, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(int i, int64_t value) {
        Check(sqlite3_bind_int64(stmt_, i, value));
        return *this;
    }
    // True while there is a row.
    bool Step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) Throw();
        return false;
    }
    std::string Text(int i) {
        const void* data = sqlite3_column_blob(stmt_, i);
        int size = sqlite3_column_bytes(stmt_, i);
        return data == nullptr ? std::string() : std::string(static_cast<const char*>(data), size);
    }
    int64_t Int(int i) { return sqlite3_column_int64(stmt_, i); }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) Throw();
    }
    [[noreturn]] void Throw() { throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_)); }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

StoredRun ReadRun(Statement& s) {
    StoredRun run;
    run.id = s.Text(0);
    run.status = s.Text(1);
    if (run.status == "verifying") run.status = "pending";
    run.reason = s.Text(2);
    run.player = s.Text(3);
    run.stage = static_cast<int>(s.Int(4));
    run.score = static_cast<int>(s.Int(5));
    run.result = s.Text(6);
    run.passes = s.Int(7);
    run.game = s.Text(8);
    run.math = static_cast<int>(s.Int(9));
    run.seed = s.Int(10);
    run.date = s.Text(11);
    run.verifications = static_cast<int>(s.Int(12));
    return run;
}

std::vector<TableEntry> ReadTable(Statement& s) {
    std::vector<TableEntry> entries;
    while (s.Step()) {
        TableEntry e;
        e.rank = static_cast<int>(entries.size()) + 1;
        e.player = s.Text(0);
        e.score = static_cast<int>(s.Int(1));
        e.stage = static_cast<int>(s.Int(2));
        e.run = s.Text(3);
        e.date = s.Text(4);
        e.game = s.Text(5);
        entries.push_back(std::move(e));
    }
    return entries;
}

// Each player's best verified run among those the condition picks; ties go to the earlier run.
std::string BestPerPlayer(const char* condition) {
    return std::string(
               "SELECT player, score, stage, id, received, game FROM (SELECT player, score, stage, id, received, game, seq, "
               "ROW_NUMBER() OVER (PARTITION BY "
               "player ORDER BY score DESC, seq) AS n FROM runs WHERE status = 'verified' AND ") +
           condition + ") WHERE n = 1 ORDER BY score DESC, seq LIMIT ?2";
}

class SqliteStore : public Store {
public:
    explicit SqliteStore(sqlite3* db) : db_(db) {}
    ~SqliteStore() override { sqlite3_close(db_); }

    std::optional<std::string> PlayerHash(const std::string& name) override {
        Statement s(db_, "SELECT token_hash FROM players WHERE name = ?1");
        s.Bind(1, name);
        if (!s.Step()) return std::nullopt;
        return s.Text(0);
    }
    bool ClaimPlayer(const std::string& name, const std::string& hash, const std::string& date) override {
        Statement s(db_, "INSERT INTO players (name, token_hash, created) VALUES (?1, ?2, ?3) ON CONFLICT DO NOTHING");
        s.Bind(1, name).Bind(2, hash).Bind(3, date).Step();
        return sqlite3_changes(db_) == 1;
    }
    int64_t CountRequest(const std::string& address, int64_t window_start) override {
        {
            Statement old(db_, "DELETE FROM requests WHERE window_start < ?1");
            old.Bind(1, window_start).Step();
        }
        Statement s(db_,
                    "INSERT INTO requests (address, window_start, count) VALUES (?1, ?2, 1) ON CONFLICT (address, "
                    "window_start) DO UPDATE SET count = count + 1 RETURNING count");
        s.Bind(1, address).Bind(2, window_start);
        s.Step();
        int64_t count = s.Int(0);
        while (s.Step()) {
        }
        return count;
    }
    StoredRun AddRun(const std::string& id, const std::string& player, const std::string& body,
                     const std::string& date) override {
        {
            Statement s(db_,
                        "INSERT INTO runs (id, player, body, status, received) VALUES (?1, ?2, ?3, 'pending', ?4) "
                        "ON CONFLICT (id) DO NOTHING");
            s.Bind(1, id).Bind(2, player).BindBlob(3, body).Bind(4, date).Step();
        }
        return *GetRun(id);
    }
    bool TakeRun(QueuedRun& run) override {
        Statement s(db_,
                    "UPDATE runs SET status = 'verifying' WHERE seq = (SELECT seq FROM runs WHERE status = 'pending' "
                    "ORDER BY seq LIMIT 1) RETURNING id, body");
        if (!s.Step()) return false;
        run.id = s.Text(0);
        run.body = s.Text(1);
        while (s.Step()) {
        }
        return true;
    }
    void FinishRun(const std::string& id, const RunOutcome& o) override {
        Statement s(db_,
                    "UPDATE runs SET status = ?2, reason = ?3, stage = ?4, score = ?5, result = ?6, passes = ?7, "
                    "game = ?8, math = ?9, seed = ?10, verifications = verifications + 1 WHERE id = ?1");
        s.Bind(1, id).Bind(2, std::string(o.verified ? "verified" : "rejected")).Bind(3, o.reason);
        s.Bind(4, o.stage).Bind(5, o.score).Bind(6, o.result).Bind(7, o.passes).Bind(8, o.game);
        s.Bind(9, o.math).Bind(10, o.seed).Step();
    }
    void ReleaseRun(const std::string& id) override {
        Statement s(db_, "UPDATE runs SET status = 'pending' WHERE id = ?1 AND status = 'verifying'");
        s.Bind(1, id).Step();
    }
    std::optional<StoredRun> GetRun(const std::string& id) override {
        Statement s(db_, (std::string("SELECT ") + RUN_FIELDS + " FROM runs WHERE id = ?1").c_str());
        s.Bind(1, id);
        if (!s.Step()) return std::nullopt;
        return ReadRun(s);
    }
    std::optional<std::string> GetReplay(const std::string& id) override {
        Statement s(db_, "SELECT body FROM runs WHERE id = ?1");
        s.Bind(1, id);
        if (!s.Step()) return std::nullopt;
        return s.Text(0);
    }
    std::vector<TableEntry> StageTable(int stage, int limit) override {
        Statement s(db_, BestPerPlayer("stage = ?1").c_str());
        s.Bind(1, stage).Bind(2, limit);
        return ReadTable(s);
    }
    std::vector<TableEntry> SeedTable(int64_t seed, int limit) override {
        Statement s(db_, BestPerPlayer("seed = ?1").c_str());
        s.Bind(1, seed).Bind(2, limit);
        return ReadTable(s);
    }
    std::vector<StoredRun> ListRuns() override {
        Statement s(db_, (std::string("SELECT ") + RUN_FIELDS + " FROM runs ORDER BY seq DESC").c_str());
        std::vector<StoredRun> runs;
        while (s.Step()) runs.push_back(ReadRun(s));
        return runs;
    }
    int RemoveRun(const std::string& id) override { return Remove("DELETE FROM runs WHERE id = ?1", id); }
    int RemovePlayer(const std::string& name) override {
        int removed = Remove("DELETE FROM runs WHERE player = ?1", name);
        Remove("DELETE FROM players WHERE name = ?1", name);
        return removed;
    }
    int RemoveGameVersion(const std::string& game) override { return Remove("DELETE FROM runs WHERE game = ?1", game); }
    int RemoveMathVersion(int math) override {
        Statement s(db_, "DELETE FROM runs WHERE math = ?1");
        s.Bind(1, math).Step();
        return sqlite3_changes(db_);
    }
    int64_t PendingRuns() override {
        Statement s(db_, "SELECT count(*) FROM runs WHERE status IN ('pending', 'verifying')");
        s.Step();
        return s.Int(0);
    }
    void RecoverQueue() override {
        // One process owns an SQLite file: what it had taken when it stopped was never finished.
        Statement s(db_, "UPDATE runs SET status = 'pending' WHERE status = 'verifying'");
        s.Step();
    }

private:
    int Remove(const char* sql, const std::string& value) {
        Statement s(db_, sql);
        s.Bind(1, value).Step();
        return sqlite3_changes(db_);
    }
    sqlite3* db_;
};
}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error = "cannot open " + path + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    char* message = nullptr;
    if (sqlite3_exec(db, SCHEMA, nullptr, nullptr, &message) != SQLITE_OK) {
        error = "cannot make the tables in " + path + ": " + (message != nullptr ? message : "?");
        sqlite3_free(message);
        sqlite3_close(db);
        return nullptr;
    }
    return std::make_unique<SqliteStore>(db);
}
