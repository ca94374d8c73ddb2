// The PostgreSQL store: libpq with every value a bound parameter; a taken run stays locked by its
// open transaction (FOR UPDATE SKIP LOCKED) until its verdict is stored or the connection dies.
#include "server/pg_store.h"

#include <libpq-fe.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace {
// Any fixed number: the schema is made under this advisory lock, so processes starting at once
// do not race on CREATE TABLE.
constexpr int64_t SCHEMA_LOCK = 0x76616e6472656c;

const char* const SCHEMA =
    "CREATE TABLE IF NOT EXISTS players (name TEXT PRIMARY KEY, token_hash TEXT NOT NULL, created TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS runs (seq BIGSERIAL PRIMARY KEY, id TEXT NOT NULL UNIQUE, player TEXT NOT NULL,"
    " body BYTEA NOT NULL, status TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '', stage INTEGER NOT NULL DEFAULT 0,"
    " score INTEGER NOT NULL DEFAULT 0, result TEXT NOT NULL DEFAULT '', passes BIGINT NOT NULL DEFAULT 0,"
    " game TEXT NOT NULL DEFAULT '', math INTEGER NOT NULL DEFAULT 0, seed BIGINT NOT NULL DEFAULT 0,"
    " received TEXT NOT NULL, verifications INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX IF NOT EXISTS runs_status ON runs (status, seq);"
    "CREATE INDEX IF NOT EXISTS runs_stage ON runs (stage, score);"
    "CREATE TABLE IF NOT EXISTS requests (address TEXT NOT NULL, window_start BIGINT NOT NULL,"
    " count BIGINT NOT NULL, PRIMARY KEY (address, window_start));";

const char* const RUN_FIELDS =
    "id, status, reason, player, stage, score, result, passes, game, math, seed, received, verifications";

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Text parameters, except those marked binary (a replay may hold any byte, NUL too).
struct Param {
    std::string value;
    bool binary = false;
};

std::string BestPerPlayer(const char* condition) {
    return std::string(
               "SELECT player, score, stage, id, received, game FROM (SELECT player, score, stage, id, received, game, seq, "
               "ROW_NUMBER() OVER (PARTITION BY "
               "player ORDER BY score DESC, seq) AS n FROM runs WHERE status = 'verified' AND ") +
           condition + ") AS best WHERE n = 1 ORDER BY score DESC, seq LIMIT $2";
}

class PgStore : public Store {
public:
    explicit PgStore(PGconn* conn) : conn_(conn) {}
    ~PgStore() override { PQfinish(conn_); }

    // Runs sql; throws with the server's message on failure.
    Result Exec(const std::string& sql, const std::vector<Param>& params = {}, bool binary_result = false) {
        std::vector<const char*> values;
        std::vector<int> lengths, formats;
        for (const Param& p : params) {
            values.push_back(p.value.data());
            lengths.push_back(static_cast<int>(p.value.size()));
            formats.push_back(p.binary ? 1 : 0);
        }
        Result r(PQexecParams(conn_, sql.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                              lengths.data(), formats.data(), binary_result ? 1 : 0),
                 &PQclear);
        const ExecStatusType status = PQresultStatus(r.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            std::string message = PQerrorMessage(conn_);
            if (!message.empty() && message.back() == '\n') message.pop_back();
            throw std::runtime_error("postgresql: " + message);
        }
        return r;
    }

    // Several statements in one go, no parameters: the schema.
    void ExecScript(const char* sql) {
        Result r(PQexec(conn_, sql), &PQclear);
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) throw std::runtime_error(PQerrorMessage(conn_));
    }

    std::optional<std::string> PlayerHash(const std::string& name) override {
        Result r = Exec("SELECT token_hash FROM players WHERE name = $1", {{name}});
        if (PQntuples(r.get()) == 0) return std::nullopt;
        return std::string(PQgetvalue(r.get(), 0, 0));
    }
    bool ClaimPlayer(const std::string& name, const std::string& hash, const std::string& date) override {
        Result r = Exec("INSERT INTO players (name, token_hash, created) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING",
                        {{name}, {hash}, {date}});
        return std::string(PQcmdTuples(r.get())) == "1";
    }
    int64_t CountRequest(const std::string& address, int64_t window_start) override {
        const std::string start = std::to_string(window_start);
        Exec("DELETE FROM requests WHERE window_start < $1", {{start}});
        Result r = Exec(
            "INSERT INTO requests (address, window_start, count) VALUES ($1, $2, 1) ON CONFLICT (address, "
            "window_start) DO UPDATE SET count = requests.count + 1 RETURNING count",
            {{address}, {start}});
        return std::stoll(PQgetvalue(r.get(), 0, 0));
    }
    StoredRun AddRun(const std::string& id, const std::string& player, const std::string& body,
                     const std::string& date) override {
        Exec("INSERT INTO runs (id, player, body, status, received) VALUES ($1, $2, $3, 'pending', $4) "
             "ON CONFLICT (id) DO NOTHING",
             {{id}, {player}, {body, true}, {date}});
        return *GetRun(id);
    }
    bool TakeRun(QueuedRun& run) override {
        Exec("BEGIN");
        Result r = Exec("SELECT id, body FROM runs WHERE status = 'pending' ORDER BY seq LIMIT 1 FOR UPDATE SKIP LOCKED",
                        {}, true);
        if (PQntuples(r.get()) == 0) {
            Exec("COMMIT");
            return false;
        }
        run.id.assign(PQgetvalue(r.get(), 0, 0), PQgetlength(r.get(), 0, 0));
        run.body.assign(PQgetvalue(r.get(), 0, 1), PQgetlength(r.get(), 0, 1));
        return true;
    }
    void FinishRun(const std::string& id, const RunOutcome& o) override {
        Exec("UPDATE runs SET status = $2, reason = $3, stage = $4, score = $5, result = $6, passes = $7, game = $8, "
             "math = $9, seed = $10, verifications = verifications + 1 WHERE id = $1",
             {{id}, {o.verified ? "verified" : "rejected"}, {o.reason}, {std::to_string(o.stage)},
              {std::to_string(o.score)}, {o.result}, {std::to_string(o.passes)}, {o.game}, {std::to_string(o.math)},
              {std::to_string(o.seed)}});
        Exec("COMMIT");
    }
    void ReleaseRun(const std::string&) override { Exec("ROLLBACK"); }
    void RecoverQueue() override {}

    std::optional<StoredRun> GetRun(const std::string& id) override {
        Result r = Exec(std::string("SELECT ") + RUN_FIELDS + " FROM runs WHERE id = $1", {{id}});
        if (PQntuples(r.get()) == 0) return std::nullopt;
        return ReadRun(r.get(), 0);
    }
    std::optional<std::string> GetReplay(const std::string& id) override {
        Result r = Exec("SELECT body FROM runs WHERE id = $1", {{id}}, true);
        if (PQntuples(r.get()) == 0) return std::nullopt;
        return std::string(PQgetvalue(r.get(), 0, 0), PQgetlength(r.get(), 0, 0));
    }
    std::vector<TableEntry> StageTable(int stage, int limit) override {
        return ReadTable(Exec(BestPerPlayer("stage = $1"), {{std::to_string(stage)}, {std::to_string(limit)}}));
    }
    std::vector<TableEntry> SeedTable(int64_t seed, int limit) override {
        return ReadTable(Exec(BestPerPlayer("seed = $1"), {{std::to_string(seed)}, {std::to_string(limit)}}));
    }
    std::vector<StoredRun> ListRuns() override {
        Result r = Exec(std::string("SELECT ") + RUN_FIELDS + " FROM runs ORDER BY seq DESC");
        std::vector<StoredRun> runs;
        for (int i = 0; i < PQntuples(r.get()); ++i) runs.push_back(ReadRun(r.get(), i));
        return runs;
    }
    int RemoveRun(const std::string& id) override { return Count(Exec("DELETE FROM runs WHERE id = $1", {{id}})); }
    int RemovePlayer(const std::string& name) override {
        int removed = Count(Exec("DELETE FROM runs WHERE player = $1", {{name}}));
        Exec("DELETE FROM players WHERE name = $1", {{name}});
        return removed;
    }
    int RemoveGameVersion(const std::string& game) override {
        return Count(Exec("DELETE FROM runs WHERE game = $1", {{game}}));
    }
    int64_t PendingRuns() override {
        Result r = Exec("SELECT count(*) FROM runs WHERE status = 'pending'", {});
        return std::stoll(PQgetvalue(r.get(), 0, 0));
    }
    int RemoveMathVersion(int math) override {
        return Count(Exec("DELETE FROM runs WHERE math = $1", {{std::to_string(math)}}));
    }

private:
    static int Count(const Result& r) { return std::atoi(PQcmdTuples(r.get())); }
    static StoredRun ReadRun(PGresult* r, int row) {
        auto text = [&](int column) { return std::string(PQgetvalue(r, row, column)); };
        StoredRun run;
        run.id = text(0);
        run.status = text(1);
        run.reason = text(2);
        run.player = text(3);
        run.stage = std::stoi(text(4));
        run.score = std::stoi(text(5));
        run.result = text(6);
        run.passes = std::stoll(text(7));
        run.game = text(8);
        run.math = std::stoi(text(9));
        run.seed = std::stoll(text(10));
        run.date = text(11);
        run.verifications = std::stoi(text(12));
        return run;
    }
    static std::vector<TableEntry> ReadTable(const Result& r) {
        std::vector<TableEntry> entries;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            TableEntry e;
            e.rank = i + 1;
            e.player = PQgetvalue(r.get(), i, 0);
            e.score = std::stoi(PQgetvalue(r.get(), i, 1));
            e.stage = std::stoi(PQgetvalue(r.get(), i, 2));
            e.run = PQgetvalue(r.get(), i, 3);
            e.date = PQgetvalue(r.get(), i, 4);
            e.game = PQgetvalue(r.get(), i, 5);
            entries.push_back(std::move(e));
        }
        return entries;
    }
    PGconn* conn_;
};
}  // namespace

std::unique_ptr<Store> OpenPgStore(const std::string& url, std::string& error) {
    PGconn* conn = PQconnectdb(url.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        error = std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(conn);
        if (!error.empty() && error.back() == '\n') error.pop_back();
        PQfinish(conn);
        return nullptr;
    }
    auto store = std::make_unique<PgStore>(conn);
    try {
        store->Exec("SET client_min_messages = warning");
        store->Exec("SELECT pg_advisory_lock(" + std::to_string(SCHEMA_LOCK) + ")");
        store->ExecScript(SCHEMA);
        store->Exec("SELECT pg_advisory_unlock(" + std::to_string(SCHEMA_LOCK) + ")");
    } catch (const std::exception& e) {
        error = std::string("cannot make the tables: ") + e.what();
        return nullptr;
    }
    return store;
}
