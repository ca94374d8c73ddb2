// The SQLite connection: statements prepared on first use and kept, bound by position; a
// process-wide bell for the queue; the serving process's lock on the file.
#include "server/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "server/store.h"

namespace {
// Waits this long for another connection's write lock before a statement fails.
constexpr int BUSY_TIMEOUT_MS = 10000;
// Each role locks one byte of the file with an open-file-description lock, far above the bytes
// SQLite's own (per-process) locks use at 1 GiB, so neither disturbs the other.
constexpr off_t ROLE_LOCK_OFFSET = off_t(0x7fff0000);
// A role's index is its Queue value (serving 0, rebuild 1, as the static_assert below requires);
// ROLE_NAMES gives the word for the error message.
constexpr int ROLE_COUNT = 2;
const char* const ROLE_NAMES[ROLE_COUNT] = {"served", "rebuilt"};

// Rung when a run is queued, heard by every connection of this process: on SQLite only this
// process serves the queue.
class QueueBell {
public:
    // The count changes under the mutex; waiters are notified after it is released so they do not
    // wake only to block on it.
    void Ring() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++rings_;
        }
        rung_.notify_all();
    }
    // Each new connection starts its seen count here, so rings from before it was opened do not
    // wake it.
    uint64_t Rings() {
        std::lock_guard<std::mutex> lock(mutex_);
        return rings_;
    }
    // True once the count passes seen (seen then follows it), false at the timeout or the stop.
    bool Wait(uint64_t& seen, int timeout_ms, const std::atomic<bool>& stop) {
        // The stop flag is not signalled through the condition variable, so waits last at most 100
        // ms and the flag is checked after each.
        constexpr auto SLICE = std::chrono::milliseconds(100);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        std::unique_lock<std::mutex> lock(mutex_);
        // The loop also absorbs spurious wakeups. With seen 5 and rings 7 it returns true and seen
        // becomes 7: two rings wake a waiter once.
        while (rings_ == seen && !stop) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) return false;
            rung_.wait_until(lock, std::min(deadline, now + SLICE));
        }
        // A stop that comes with a new ring still reports the ring.
        const bool rung = rings_ != seen;
        seen = rings_;
        return rung;
    }

private:
    std::mutex mutex_;
    std::condition_variable rung_;
    uint64_t rings_ = 0;
};
QueueBell bell;

class SqliteDatabase : public Database {
public:
    // seen_ starts at the present count: only rings after the connection opened count for it.
    SqliteDatabase(sqlite3* db, std::string path) : db_(db), path_(std::move(path)), seen_(bell.Rings()) {}
    ~SqliteDatabase() override {
        // Prepared statements are finalized before the connection is closed, since sqlite3_close
        // refuses a connection with unfinalized statements; closing lock_fd_ releases any role
        // lock.
        for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
        sqlite3_close(db_);
        if (lock_fd_ >= 0) close(lock_fd_);
    }

    SqlRows Run(Sql statement, const std::vector<SqlParam>& params) override {
        sqlite3_stmt* s = Prepared(statement);
        // A kept statement may still hold the state and bindings of its last use; parameters bind
        // by position from 1.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        for (size_t i = 0; i < params.size(); ++i) {
            const SqlParam& p = params[i];
            const int at = static_cast<int>(i) + 1;
            int rc = SQLITE_OK;
            if (p.kind == SqlParam::NUMBER) {
                rc = sqlite3_bind_int64(s, at, p.number);
            } else if (p.kind == SqlParam::BYTES) {
                // SQLITE_TRANSIENT makes SQLite copy the bytes, as params belongs to the caller.
                rc = sqlite3_bind_blob64(s, at, p.value.data(), p.value.size(), SQLITE_TRANSIENT);
            } else {
                rc = sqlite3_bind_text64(s, at, p.value.data(), p.value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            }
            if (rc != SQLITE_OK) Fail(s);
        }
        const int columns = sqlite3_column_count(s);
        SqlRows rows(columns);
        for (;;) {
            const int rc = sqlite3_step(s);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) Fail(s);
            for (int c = 0; c < columns; ++c) {
                // Each column is read as bytes: SQLite gives numbers as their text and NULL as a
                // null pointer, which becomes an empty string that SqlRows::Int reads as 0.
                const void* data = sqlite3_column_blob(s, c);
                const int size = sqlite3_column_bytes(s, c);
                rows.Add(data == nullptr ? std::string() : std::string(static_cast<const char*>(data), size));
            }
        }
        // sqlite3_changes gives the rows changed by the latest insert, update or delete on this
        // connection, which callers such as ClaimPlayer compare with 1.
        rows.changed = sqlite3_changes(db_);
        // A statement left unreset holds its read of the file.
        sqlite3_reset(s);
        return rows;
    }
    void Script(const std::string& sql) override {
        char* message = nullptr;
        // sqlite3_exec runs each statement of the text in turn; its message is allocated by SQLite
        // and freed here.
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string why = message != nullptr ? message : sqlite3_errmsg(db_);
            sqlite3_free(message);
            throw StoreError("sqlite: " + why);
        }
    }
    // BEGIN IMMEDIATE takes the write lock at the start, waiting up to the busy timeout there,
    // rather than at a first write after reads.
    void Begin(bool write) override { Script(write ? "BEGIN IMMEDIATE" : "BEGIN"); }
    void Commit() override {
        try {
            Script("COMMIT");
        } catch (const StoreError&) {
            // A commit that failed (a full disk) leaves the transaction open: undo it.
            if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
    void Rollback() override {
        // ROLLBACK with no transaction open is an error, hence the autocommit check.
        if (!sqlite3_get_autocommit(db_)) Script("ROLLBACK");
    }
    // On SQLite a write transaction holds the file's only write lock from its BEGIN IMMEDIATE, so
    // the store's key locks add nothing.
    void LockKey(int, const std::string&, bool) override {}
    void NotifyQueued() override { bell.Ring(); }
    // Only rings of this process's bell wake it.
    bool WaitForQueued(int timeout_ms, const std::atomic<bool>& stop) override {
        return bell.Wait(seen_, timeout_ms, stop);
    }
    bool OwnRole(int role, std::string& error) override {
        // The lock descriptor is opened once and kept: the lock lives as long as it stays open.
        if (lock_fd_ < 0) lock_fd_ = open(path_.c_str(), O_RDWR | O_CLOEXEC);
        if (lock_fd_ < 0) {
            error = "cannot open " + path_ + ": " + std::strerror(errno);
            return false;
        }
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        // One byte per role: the rebuild role locks the byte at ROLE_LOCK_OFFSET + 1.
        lock.l_start = ROLE_LOCK_OFFSET + role;
        lock.l_len = 1;
        // F_OFD_SETLK does not wait; it fails at once while another open file description holds
        // the byte, another connection of this same process included.
        if (fcntl(lock_fd_, F_OFD_SETLK, &lock) == 0) return true;
        error = path_ + " is " + ROLE_NAMES[role] + " by another vandrel-scores process (one per SQLite file; "
                "PostgreSQL takes any number)";
        return false;
    }
    bool IsPostgres() const override { return false; }

private:
    sqlite3_stmt* Prepared(Sql statement) {
        // One slot per Sql value; at() throws for an index past SQL_COUNT.
        // SQLITE_PREPARE_PERSISTENT marks the statement as one kept for many uses.
        sqlite3_stmt*& s = statements_.at(static_cast<int>(statement));
        if (s == nullptr) {
            const std::string& text = SqlText(statement, false);
            if (sqlite3_prepare_v3(db_, text.c_str(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &s,
                                   nullptr) != SQLITE_OK) {
                // Left null, so the next use tries to prepare it again.
                s = nullptr;
                throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
            }
        }
        return s;
    }
    [[noreturn]] void Fail(sqlite3_stmt* s) {
        // The message is read before the reset.
        const std::string why = sqlite3_errmsg(db_);
        sqlite3_reset(s);
        throw StoreError("sqlite: " + why);
    }

    sqlite3* db_;
    std::string path_;
    // Null until the statement's first use.
    std::array<sqlite3_stmt*, SQL_COUNT> statements_{};
    // The bell's count as last seen by this connection's waits.
    uint64_t seen_;
    int lock_fd_ = -1;
};
static_assert(static_cast<int>(Queue::REBUILD) < ROLE_COUNT, "each queue has its lock");
}  // namespace

std::unique_ptr<Database> OpenSqliteDatabase(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    // FULLMUTEX lets several threads use the connection, each call under its mutex; CREATE makes
    // the file when it is missing.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error = "cannot open " + path + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
        // sqlite3_open_v2 can return a handle even when it fails; closing it frees it.
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    auto database = std::make_unique<SqliteDatabase>(db, path);
    try {
        // In WAL mode readers, such as the admin commands, go on while a writer writes.
        database->Script("PRAGMA journal_mode=WAL");
    } catch (const StoreError& e) {
        error = "cannot open " + path + ": " + e.what();
        return nullptr;
    }
    return database;
}
