// One connection to the store's database, SQLite or PostgreSQL, as the store uses it: the
// statements of store_sql.h by number, each prepared once per connection, and transactions.
#pragma once

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "server/store_sql.h"

// Any failure of the database: the statement did nothing (its transaction is undone).
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A bound value: text, a whole number, or bytes that may hold any byte.
struct SqlParam {
    enum Kind { TEXT, NUMBER, BYTES };
    SqlParam(std::string text) : value(std::move(text)) {}
    SqlParam(const char* text) : value(text) {}
    SqlParam(int64_t number) : value(std::to_string(number)), kind(NUMBER), number(number) {}
    SqlParam(int number) : SqlParam(static_cast<int64_t>(number)) {}
    static SqlParam Bytes(std::string bytes) {
        SqlParam p(std::move(bytes));
        p.kind = BYTES;
        return p;
    }
    std::string value;  // a number in decimal too: PostgreSQL takes every parameter as text
    Kind kind = TEXT;
    int64_t number = 0;
};

// A statement's rows, every cell as text (a number in decimal, bytes as they are).
class SqlRows {
public:
    SqlRows() = default;
    explicit SqlRows(int columns) : columns_(columns) {}
    void Add(std::string cell) { cells_.push_back(std::move(cell)); }
    size_t Count() const { return columns_ == 0 ? 0 : cells_.size() / static_cast<size_t>(columns_); }
    const std::string& Text(size_t row, int column) const { return cells_.at(row * columns_ + column); }
    int64_t Int(size_t row, int column) const;
    // How many rows the statement changed (an INSERT, UPDATE or DELETE).
    int64_t changed = 0;

private:
    int columns_ = 0;
    std::vector<std::string> cells_;
};

class Database {
public:
    virtual ~Database() = default;
    virtual SqlRows Run(Sql statement, const std::vector<SqlParam>& params = {}) = 0;
    // Statements with no parameters, run once (the layout).
    virtual void Script(const std::string& sql) = 0;
    // write: the transaction will write (SQLite takes the write lock at once, so that two writers
    // never deadlock upgrading their read locks).
    virtual void Begin(bool write) = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // Holds the transaction's lock on a key against other transactions taking the same key (shared:
    // against those taking it alone). PostgreSQL's; SQLite has one writer at a time anyway.
    virtual void LockKey(int space, const std::string& key, bool shared) = 0;
    // Tells every waiting taker that a run was queued.
    virtual void NotifyQueued() = 0;
    virtual bool WaitForQueued(int timeout_ms, const std::atomic<bool>& stop) = 0;
    // This process alone serves the named queue of this database (a lock held while it lives).
    virtual bool OwnRole(int role, std::string& error) = 0;
    virtual bool IsPostgres() const = 0;
};

// Commits with Commit(); undone when it goes out of scope first (an exception on the way).
class Transaction {
public:
    Transaction(Database& db, bool write) : db_(db) { db_.Begin(write); }
    ~Transaction() {
        if (open_) {
            try {
                db_.Rollback();
            } catch (const std::exception&) {
                // The connection is gone: so is the transaction.
            }
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        open_ = false;
        db_.Commit();
    }

private:
    Database& db_;
    bool open_ = true;
};
