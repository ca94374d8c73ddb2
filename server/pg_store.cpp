// The PostgreSQL connection: libpq with every value a bound parameter, each statement prepared
// once per connection. A connection found broken (the database restarted, the network cut) is
// made anew on its next use; a statement outside a transaction is sent again once on it.
#include "server/pg_store.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {
const char* const QUEUE_CHANNEL = "vandrel_queue";
// Until the database answers, a statement waits no longer than these: a dead network is found
// within half a minute, and a worker that stopped answering cannot hold its run's lock for ever
// (the database ends its session: the run goes back to the queue).
const char* const CONNECT_KEYWORDS[] = {"connect_timeout", "keepalives_idle", "keepalives_interval",
                                        "keepalives_count", "tcp_user_timeout", "options", "dbname", nullptr};
const char* const CONNECT_DEFAULTS[] = {"5", "10", "5", "3", "30000",
                                        "-c statement_timeout=60000 -c idle_in_transaction_session_timeout=300000"};
constexpr int CONNECT_DEFAULT_COUNT = sizeof CONNECT_DEFAULTS / sizeof CONNECT_DEFAULTS[0];
static_assert(CONNECT_DEFAULT_COUNT + 2 == sizeof CONNECT_KEYWORDS / sizeof CONNECT_KEYWORDS[0],
              "each keyword before dbname has its value; the URL's own come after and win");
constexpr auto WAIT_SLICE = std::chrono::milliseconds(100);
// Beside the store's statements, each connection prepares its two transaction locks.
constexpr int LOCK_ALONE = SQL_COUNT;
constexpr int LOCK_SHARED = SQL_COUNT + 1;
constexpr int PREPARED_COUNT = SQL_COUNT + 2;

struct ClearResult {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ClearResult>;

std::string Message(PGconn* conn) {
    std::string message = PQerrorMessage(conn);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    std::replace(message.begin(), message.end(), '\n', ' ');
    return message;
}

bool Ok(const Result& r) {
    const ExecStatusType status = PQresultStatus(r.get());
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

class PgDatabase : public Database {
public:
    explicit PgDatabase(std::string url) : url_(std::move(url)) {}
    ~PgDatabase() override {
        if (conn_ != nullptr) PQfinish(conn_);
    }

    // Connects when there is no connection or it broke; throws when the database cannot be reached.
    void Connect() {
        if (conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK) return;
        if (conn_ != nullptr) {
            PQreset(conn_);
        } else {
            const char* values[CONNECT_DEFAULT_COUNT + 2];
            std::copy(CONNECT_DEFAULTS, CONNECT_DEFAULTS + CONNECT_DEFAULT_COUNT, values);
            values[CONNECT_DEFAULT_COUNT] = url_.c_str();
            values[CONNECT_DEFAULT_COUNT + 1] = nullptr;
            conn_ = PQconnectdbParams(CONNECT_KEYWORDS, values, 1);
        }
        prepared_.fill(false);
        listening_ = false;
        in_transaction_ = false;
        if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
            throw StoreError("cannot connect to PostgreSQL: " + (conn_ != nullptr ? Message(conn_) : "out of memory"));
        }
        Result r(PQexec(conn_, "SET client_min_messages = warning"));
        if (!Ok(r)) throw StoreError("postgresql: " + Message(conn_));
    }

    SqlRows Run(Sql statement, const std::vector<SqlParam>& params) override {
        return Execute(static_cast<int>(statement), SqlText(statement, true), params, SqlBinaryResult(statement));
    }
    void Script(const std::string& sql) override {
        Connect();
        Result r(PQexec(conn_, sql.c_str()));
        if (!Ok(r)) throw StoreError("postgresql: " + Message(conn_));
    }
    void Begin(bool) override {
        for (int attempt = 0;; ++attempt) {
            Connect();
            Result r(PQexec(conn_, "BEGIN"));
            if (Ok(r)) break;
            if (PQstatus(conn_) == CONNECTION_BAD && attempt == 0) continue;
            throw StoreError("postgresql: " + Message(conn_));
        }
        in_transaction_ = true;
    }
    void Commit() override {
        in_transaction_ = false;
        if (conn_ == nullptr) throw StoreError("postgresql: no connection");
        Result r(PQexec(conn_, "COMMIT"));
        if (!Ok(r)) throw StoreError("postgresql: " + Message(conn_));
        // A transaction a statement had failed in is undone by COMMIT, which says so.
        if (std::string(PQcmdStatus(r.get())) != "COMMIT") throw StoreError("postgresql: the transaction was undone");
    }
    void Rollback() override {
        in_transaction_ = false;
        if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) return;
        Result r(PQexec(conn_, "ROLLBACK"));
        if (!Ok(r)) throw StoreError("postgresql: " + Message(conn_));
    }
    void LockKey(int space, const std::string& key, bool shared) override {
        Execute(shared ? LOCK_SHARED : LOCK_ALONE,
                shared ? "SELECT pg_advisory_xact_lock_shared($1::integer, hashtext($2))"
                       : "SELECT pg_advisory_xact_lock($1::integer, hashtext($2))",
                {space, key}, false);
    }
    void NotifyQueued() override {
        // The takers look at the queue every few seconds anyway: a lost notice only delays.
        if (conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK) {
            Result r(PQexec(conn_, (std::string("NOTIFY ") + QUEUE_CHANNEL).c_str()));
        }
    }
    bool WaitForQueued(int timeout_ms, const std::atomic<bool>& stop) override {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        try {
            Connect();
            if (!listening_) {
                Result r(PQexec(conn_, (std::string("LISTEN ") + QUEUE_CHANNEL).c_str()));
                listening_ = Ok(r);
            }
        } catch (const StoreError&) {
            listening_ = false;
        }
        for (;;) {
            if (listening_ && PQconsumeInput(conn_) != 0) {
                bool heard = false;
                while (PGnotify* notice = PQnotifies(conn_)) {
                    PQfreemem(notice);
                    heard = true;
                }
                if (heard) return true;
            }
            const auto left = deadline - std::chrono::steady_clock::now();
            if (stop || left <= std::chrono::milliseconds(0)) return false;
            const auto slice = std::min<std::chrono::steady_clock::duration>(left, WAIT_SLICE);
            if (listening_) {
                pollfd fd = {PQsocket(conn_), POLLIN, 0};
                poll(&fd, 1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(slice).count()) + 1);
            } else {
                std::this_thread::sleep_for(slice);
            }
        }
    }
    bool OwnRole(int, std::string&) override { return true; }
    bool IsPostgres() const override { return true; }

private:
    // Statement i (of the store's table, or this connection's own locks) prepared on first use;
    // sent again once on a new connection when the old one broke outside a transaction.
    SqlRows Execute(int i, const std::string& text, const std::vector<SqlParam>& params, bool binary_result) {
        std::vector<const char*> values;
        std::vector<int> lengths, formats;
        for (const SqlParam& p : params) {
            values.push_back(p.value.data());
            lengths.push_back(static_cast<int>(p.value.size()));
            formats.push_back(p.kind == SqlParam::BYTES ? 1 : 0);
        }
        const std::string name = "vandrel_" + std::to_string(i);
        for (int attempt = 0;; ++attempt) {
            Connect();
            Result r;
            if (!prepared_[i]) {
                r.reset(PQprepare(conn_, name.c_str(), text.c_str(), 0, nullptr));
                prepared_[i] = Ok(r);
            }
            if (prepared_[i]) {
                r.reset(PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()), values.data(),
                                       lengths.data(), formats.data(), binary_result ? 1 : 0));
            }
            if (prepared_[i] && Ok(r)) return Rows(r.get());
            const bool broken = PQstatus(conn_) == CONNECTION_BAD;
            if (broken && !in_transaction_ && attempt == 0) continue;
            if (broken) in_transaction_ = false;  // it went with the connection
            throw StoreError("postgresql: " + Message(conn_));
        }
    }

    static SqlRows Rows(PGresult* r) {
        const int columns = PQnfields(r);
        SqlRows rows(columns);
        for (int row = 0; row < PQntuples(r); ++row) {
            for (int c = 0; c < columns; ++c) rows.Add(std::string(PQgetvalue(r, row, c), PQgetlength(r, row, c)));
        }
        const char* changed = PQcmdTuples(r);
        rows.changed = *changed != '\0' ? std::atoll(changed) : 0;
        return rows;
    }

    std::string url_;
    PGconn* conn_ = nullptr;
    std::array<bool, PREPARED_COUNT> prepared_{};
    bool in_transaction_ = false;
    bool listening_ = false;
};
}  // namespace

std::unique_ptr<Database> OpenPgDatabase(const std::string& url, std::string& error) {
    auto db = std::make_unique<PgDatabase>(url);
    try {
        db->Connect();
    } catch (const StoreError& e) {
        error = e.what();
        return nullptr;
    }
    return db;
}
