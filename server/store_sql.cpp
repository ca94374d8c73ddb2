// The store's layout and statements. Replay files live in `bodies`, apart from every column a
// table or a page reads; each generation of the tables is the `verdicts` of one generation number
// (the served one is in state 'current'), and each generation has its own rows in `queue`.
#include "server/store_sql.h"

#include <array>
#include <cctype>

namespace {
// The served generation, and the columns of a StoredRun (see ReadRun in store.cpp) with the
// joins they need.
#define CURRENT "(SELECT number FROM generations WHERE state = 'current')"
// Both joins are left joins, so a run with no served verdict still reads: its status is ''
// (pending), and its reason falls back to the served queue row's last_failure, so a failed try
// shows why while a verdict's own reason wins once there is one. failures reads 0 once the run has
// left the served queue. The sixteen columns keep the order the reader takes them in, and each
// COALESCE gives a value where a row is missing.
#define RUN_COLUMNS                                                                                                 \
    "r.id, COALESCE(v.status, ''), COALESCE(v.reason, q.last_failure, ''), p.name, COALESCE(v.stage, 0),"         \
    " COALESCE(v.score, 0), COALESCE(v.result, ''), COALESCE(v.passes, 0), COALESCE(v.game, ''),"                 \
    " COALESCE(v.math, 0), COALESCE(v.seed, 0), r.received, r.address, COALESCE(v.board_day, ''),"                \
    " COALESCE(v.verifications, 0), COALESCE(q.failures, 0)"                                                       \
    " FROM runs r JOIN players p ON p.id = r.player"                                                              \
    " LEFT JOIN verdicts v ON v.run = r.seq AND v.generation = " CURRENT                                          \
    " LEFT JOIN queue q ON q.run = r.seq AND q.generation = " CURRENT
// Each player's best verified run among the served verdicts the condition picks, best first; ties
// go to the earlier run.
#define BEST_PER_PLAYER(condition)                                                                           \
    "SELECT p.name, best.score, best.stage, r.id, r.received, best.game FROM (SELECT run, player, score,"    \
    " stage, game, ROW_NUMBER() OVER (PARTITION BY player ORDER BY score DESC, run) AS n FROM verdicts"      \
    " WHERE generation = " CURRENT " AND status = 'verified' AND " condition ") AS best"                    \
    " JOIN runs r ON r.seq = best.run JOIN players p ON p.id = best.player"                                  \
    " WHERE best.n = 1 ORDER BY best.score DESC, best.run LIMIT $2"
// The fourteen verdict columns, in the order in which ADD_VERDICT, CARRY_REFUSALS and the upgrade
// give their values; the verdicts table has no defaults, so every insert must fill all of them.
#define VERDICT_COLUMNS \
    "generation, run, player, status, reason, stage, score, result, passes, game, math, seed, board_day, verifications"

// Pairs a statement's PostgreSQL text with an SQLite text where the two must differ, and says how
// its result is read.
struct Statement {
    // Equals the entry's position in STATEMENTS, which InOrder checks when compiling.
    Sql id;
    // Written with $1, $2 and so on; a number may appear more than once, as $2 does in ADD_VERDICT
    // and RETRY_HELD, and SQLite's ?N form keeps that meaning.
    const char* postgres;
    const char* sqlite;  // null: the same with ?N for $N
    // True for the three statements that read a file from bodies (TAKEN_RUN, GET_REPLAY,
    // BODY_OF_RUN), whose column holds bytes, not text.
    bool binary_result;
};

// PostgreSQL's take locks the row it picks and SKIP LOCKED lets other takers pass a row another
// transaction holds; SQLite's take marks it taken and skips marked rows. ENQUEUE adds a row to the
// served generation and, during a rebuild, one with turn 0 to the building generation, so the
// rebuild verifies the new run too. FAIL_RUN's wait uses failures before the increment: with a
// first wait of 30 seconds, retries come 30, 120 and 480 seconds after the first three failures,
// and the fourth reaches MAX_VERIFY_FAILURES.
constexpr Statement STATEMENTS[] = {
    {Sql::FIND_PLAYER, "SELECT id, name, token_hash FROM players WHERE name_key = $1", nullptr, false},
    {Sql::CLAIM_PLAYER,
     "INSERT INTO players (name_key, name, token_hash, created) VALUES ($1, $2, $3, $4) ON CONFLICT DO NOTHING",
     nullptr, false},
    {Sql::REPLACE_PLAYER_HASH, "UPDATE players SET token_hash = $3 WHERE name_key = $1 AND token_hash = $2", nullptr,
     false},
    {Sql::GET_META, "SELECT value FROM meta WHERE name = $1", nullptr, false},
    {Sql::PUT_META_IF_NEW, "INSERT INTO meta (name, value) VALUES ($1, $2) ON CONFLICT DO NOTHING", nullptr, false},
    {Sql::BUMP_TABLES,
     "UPDATE meta SET value = CAST(CAST(value AS BIGINT) + 1 AS TEXT) WHERE name = 'tables'", nullptr, false},
    {Sql::DROP_OLD_REQUESTS, "DELETE FROM requests WHERE window_start < $1", nullptr, false},
    {Sql::COUNT_REQUEST,
     "INSERT INTO requests (address, window_start, count) VALUES ($1, $2, 1) ON CONFLICT (address, window_start)"
     " DO UPDATE SET count = requests.count + 1 RETURNING count",
     nullptr, false},
    {Sql::RUN_BY_ID, "SELECT " RUN_COLUMNS " WHERE r.id = $1", nullptr, false},
    {Sql::LIST_RUNS, "SELECT " RUN_COLUMNS " ORDER BY r.seq DESC", nullptr, false},
    {Sql::PENDING_OF_ADDRESS,
     "SELECT COUNT(*), COALESCE(MAX(turn), -1) FROM queue WHERE generation = " CURRENT " AND address = $1", nullptr,
     false},
    {Sql::PENDING_OF_PLAYER,
     "SELECT COUNT(*), COALESCE(MAX(turn), -1) FROM queue WHERE generation = " CURRENT " AND player = $1", nullptr,
     false},
    {Sql::KEPT_BYTES_OF_ADDRESS, "SELECT COALESCE(SUM(bytes), 0) FROM runs WHERE address = $1", nullptr, false},
    {Sql::KEPT_BYTES_OF_PLAYER, "SELECT COALESCE(SUM(bytes), 0) FROM runs WHERE player = $1", nullptr, false},
    {Sql::QUEUE_FRONT,
     "SELECT COALESCE(MIN(turn), 0) FROM queue WHERE generation = " CURRENT " AND failures < $1", nullptr, false},
    {Sql::PENDING_RUNS, "SELECT COUNT(*) FROM queue WHERE generation = " CURRENT, nullptr, false},
    {Sql::ADD_RUN,
     "INSERT INTO runs (id, player, address, received, bytes) VALUES ($1, $2, $3, $4, $5) ON CONFLICT (id) DO NOTHING"
     " RETURNING seq",
     nullptr, false},
    // A refused run's id taken by a new submission of its play: the sender's, from now.
    {Sql::RESUBMIT_RUN, "UPDATE runs SET player = $2, address = $3, received = $4, bytes = $5 WHERE seq = $1", nullptr,
     false},
    {Sql::ADD_BODY, "INSERT INTO bodies (run, body) VALUES ($1, $2)", nullptr, false},
    {Sql::ENQUEUE,
     "INSERT INTO queue (generation, run, address, player, bytes, turn) SELECT number, CAST($1 AS BIGINT),"
     " CAST($2 AS TEXT), CAST($3 AS BIGINT), CAST($4 AS BIGINT), CASE WHEN state = 'current' THEN CAST($5 AS BIGINT)"
     " ELSE 0 END FROM generations WHERE state IN ('current', 'building')",
     nullptr, false},
    // The front of a generation's queue: served fairly by turn, then in order of arrival.
    {Sql::TAKE_SERVED,
     "SELECT run, generation FROM queue WHERE generation = " CURRENT " AND failures < $1 AND retry_at <= $2"
     " ORDER BY turn, run LIMIT 1 FOR UPDATE SKIP LOCKED",
     "UPDATE queue SET taken = 1 WHERE (generation, run) = (SELECT generation, run FROM queue WHERE generation = " CURRENT
     " AND taken = 0 AND failures < ?1 AND retry_at <= ?2 ORDER BY turn, run LIMIT 1) RETURNING run, generation",
     false},
    {Sql::TAKE_REBUILT,
     "SELECT run, generation FROM queue WHERE generation = (SELECT number FROM generations WHERE state = 'building')"
     " AND failures < $1 AND retry_at <= $2 ORDER BY run LIMIT 1 FOR UPDATE SKIP LOCKED",
     "UPDATE queue SET taken = 1 WHERE (generation, run) = (SELECT generation, run FROM queue WHERE generation ="
     " (SELECT number FROM generations WHERE state = 'building') AND taken = 0 AND failures < ?1 AND retry_at <= ?2"
     " ORDER BY run LIMIT 1) RETURNING run, generation",
     false},
    {Sql::TAKEN_RUN, "SELECT r.id, r.received, b.body FROM runs r JOIN bodies b ON b.run = r.seq WHERE r.seq = $1",
     nullptr, true},
    {Sql::ADD_VERDICT,
     "INSERT INTO verdicts (" VERDICT_COLUMNS ") VALUES ($1, $2, (SELECT player FROM runs WHERE seq = $2), $3, $4, $5,"
     " $6, $7, $8, $9, $10, $11, $12, 1) ON CONFLICT (generation, run) DO UPDATE SET status = excluded.status,"
     " reason = excluded.reason, stage = excluded.stage, score = excluded.score, result = excluded.result,"
     " passes = excluded.passes, game = excluded.game, math = excluded.math, seed = excluded.seed,"
     " board_day = excluded.board_day, verifications = verdicts.verifications + 1",
     nullptr, false},
    {Sql::DEQUEUE, "DELETE FROM queue WHERE generation = $1 AND run = $2", nullptr, false},
    // A file goes once no generation waits for it and none that is served or built lists it.
    {Sql::PURGE_BODY,
     "DELETE FROM bodies WHERE run = $1 AND NOT EXISTS (SELECT 1 FROM queue q WHERE q.run = $1) AND NOT EXISTS"
     " (SELECT 1 FROM verdicts v JOIN generations g ON g.number = v.generation WHERE v.run = $1"
     " AND v.status = 'verified' AND g.state <> 'old')",
     nullptr, false},
    {Sql::ZERO_BYTES_OF_RUN,
     "UPDATE runs SET bytes = 0 WHERE seq = $1 AND NOT EXISTS (SELECT 1 FROM bodies b WHERE b.run = $1)", nullptr,
     false},
    // Each failure waits four times longer than the one before.
    {Sql::FAIL_RUN,
     "UPDATE queue SET taken = 0, failures = failures + 1, last_failure = $3,"
     " retry_at = CAST($4 AS BIGINT) + $5 * (1 << (2 * failures)) WHERE generation = $1 AND run = $2 RETURNING failures",
     nullptr, false},
    {Sql::RELEASE_RUN, "UPDATE queue SET taken = 0 WHERE generation = $1 AND run = $2", nullptr, false},
    {Sql::RECOVER_QUEUE,
     "UPDATE queue SET taken = 0 WHERE generation = (SELECT number FROM generations WHERE state = $1)", nullptr,
     false},
    {Sql::RETRY_HELD,
     "UPDATE queue SET failures = 0, retry_at = 0 WHERE failures >= $1 AND (run = (SELECT seq FROM runs WHERE id = $2)"
     " OR $2 = 'all')",
     nullptr, false},
    {Sql::GET_REPLAY,
     "SELECT b.body FROM runs r JOIN verdicts v ON v.run = r.seq AND v.generation = " CURRENT
     " AND v.status = 'verified' JOIN bodies b ON b.run = r.seq WHERE r.id = $1",
     nullptr, true},
    {Sql::STAGE_TABLE, BEST_PER_PLAYER("stage = $1"), nullptr, false},
    {Sql::DAILY_TABLE, BEST_PER_PLAYER("board_day = $1"), nullptr, false},
    {Sql::PLAYER_RUNS,
     "SELECT p.name, v.score, v.stage, r.id, r.received, v.game FROM verdicts v JOIN runs r ON r.seq = v.run"
     " JOIN players p ON p.id = v.player WHERE v.generation = " CURRENT " AND v.status = 'verified'"
     " AND v.player = (SELECT id FROM players WHERE name_key = $1) ORDER BY v.score DESC, v.run LIMIT $2",
     nullptr, false},
    {Sql::SEQS_OF_ID, "SELECT seq FROM runs WHERE id = $1", nullptr, false},
    {Sql::SEQS_OF_PLAYER, "SELECT r.seq FROM runs r JOIN players p ON p.id = r.player WHERE p.name_key = $1", nullptr,
     false},
    {Sql::SEQS_OF_GAME, "SELECT run FROM verdicts WHERE generation = " CURRENT " AND game = $1", nullptr, false},
    {Sql::SEQS_OF_MATH, "SELECT run FROM verdicts WHERE generation = " CURRENT " AND math = $1", nullptr, false},
    {Sql::DELETE_BODY, "DELETE FROM bodies WHERE run = $1", nullptr, false},
    {Sql::DELETE_PLAYS, "DELETE FROM plays WHERE run = $1", nullptr, false},
    {Sql::DELETE_QUEUED, "DELETE FROM queue WHERE run = $1", nullptr, false},
    {Sql::DELETE_VERDICTS, "DELETE FROM verdicts WHERE run = $1", nullptr, false},
    {Sql::DELETE_RUN, "DELETE FROM runs WHERE seq = $1", nullptr, false},
    {Sql::DELETE_PLAYER, "DELETE FROM players WHERE name_key = $1", nullptr, false},
    {Sql::GENERATION_IN_STATE, "SELECT number FROM generations WHERE state = $1", nullptr, false},
    {Sql::LATEST_OLD_GENERATION, "SELECT COALESCE(MAX(number), 0) FROM generations WHERE state = 'old'", nullptr,
     false},
    {Sql::NEW_GENERATION,
     "INSERT INTO generations (number, state, started) SELECT MAX(number) + 1, 'building', CAST($1 AS TEXT)"
     " FROM generations RETURNING number",
     nullptr, false},
    {Sql::QUEUE_ALL_KEPT,
     "INSERT INTO queue (generation, run, address, player, bytes, turn) SELECT CAST($1 AS INTEGER), r.seq, r.address,"
     " r.player, r.bytes, 0 FROM runs r WHERE EXISTS (SELECT 1 FROM bodies b WHERE b.run = r.seq)",
     nullptr, false},
    {Sql::CARRY_REFUSALS,
     "INSERT INTO verdicts (" VERDICT_COLUMNS ") SELECT CAST($1 AS INTEGER), v.run, v.player, v.status, v.reason,"
     " v.stage, v.score, v.result, v.passes, v.game, v.math, v.seed, v.board_day, v.verifications FROM verdicts v"
     " WHERE v.generation = " CURRENT " AND NOT EXISTS (SELECT 1 FROM bodies b WHERE b.run = v.run)",
     nullptr, false},
    {Sql::QUEUE_COUNTS,
     "SELECT COUNT(*), COALESCE(SUM(CASE WHEN failures >= $2 THEN 1 ELSE 0 END), 0) FROM queue WHERE generation = $1",
     nullptr, false},
    {Sql::SWITCH_GENERATIONS,
     "UPDATE generations SET state = CASE WHEN state = 'current' THEN 'old' ELSE 'current' END, switched = $1"
     " WHERE state IN ('current', 'building')",
     nullptr, false},
    {Sql::DROP_OLD_QUEUES, "DELETE FROM queue WHERE generation IN (SELECT number FROM generations WHERE state = 'old')",
     nullptr, false},
    {Sql::DROP_OLDER_VERDICTS,
     "DELETE FROM verdicts WHERE generation < (SELECT MAX(number) FROM generations WHERE state = 'old')", nullptr,
     false},
    {Sql::DROP_OLDER_GENERATIONS,
     "DELETE FROM generations WHERE state = 'old' AND number < (SELECT MAX(number) FROM generations WHERE state = 'old')",
     nullptr, false},
    {Sql::PURGE_UNNEEDED_BODIES,
     "DELETE FROM bodies WHERE NOT EXISTS (SELECT 1 FROM queue q WHERE q.run = bodies.run) AND NOT EXISTS"
     " (SELECT 1 FROM verdicts v JOIN generations g ON g.number = v.generation WHERE v.run = bodies.run"
     " AND v.status = 'verified' AND g.state <> 'old')",
     nullptr, false},
    {Sql::ZERO_BYTES_WITHOUT_BODY,
     "UPDATE runs SET bytes = 0 WHERE bytes <> 0 AND NOT EXISTS (SELECT 1 FROM bodies b WHERE b.run = runs.seq)",
     nullptr, false},
    {Sql::DIFF_GENERATIONS,
     "SELECT r.id, p.name, COALESCE(a.status, ''), COALESCE(a.reason, ''), COALESCE(a.stage, 0), COALESCE(a.score, 0),"
     " COALESCE(a.passes, 0), COALESCE(a.board_day, ''), COALESCE(b.status, ''), COALESCE(b.reason, ''),"
     " COALESCE(b.stage, 0), COALESCE(b.score, 0), COALESCE(b.passes, 0), COALESCE(b.board_day, '')"
     " FROM runs r JOIN players p ON p.id = r.player LEFT JOIN verdicts a ON a.run = r.seq AND a.generation = $1"
     " LEFT JOIN verdicts b ON b.run = r.seq AND b.generation = $2 WHERE (a.run IS NOT NULL OR b.run IS NOT NULL)"
     " AND (COALESCE(a.status, '') <> COALESCE(b.status, '') OR COALESCE(a.reason, '') <> COALESCE(b.reason, '')"
     " OR COALESCE(a.stage, -1) <> COALESCE(b.stage, -1) OR COALESCE(a.score, -1) <> COALESCE(b.score, -1)"
     " OR COALESCE(a.passes, -1) <> COALESCE(b.passes, -1) OR COALESCE(a.board_day, '') <> COALESCE(b.board_day, ''))"
     " ORDER BY r.seq",
     nullptr, false},
    {Sql::VERIFIED_FOR_BOARD_DAYS,
     "SELECT v.run, v.seed, r.received FROM verdicts v JOIN runs r ON r.seq = v.run WHERE v.status = 'verified'",
     nullptr, false},
    {Sql::SET_BOARD_DAY, "UPDATE verdicts SET board_day = $2 WHERE run = $1", nullptr, false},
    {Sql::RUN_ID_OF_PLAY, "SELECT r.id FROM plays pl JOIN runs r ON r.seq = pl.run WHERE pl.play = $1", nullptr,
     false},
    {Sql::KEPT_BODIES, "SELECT run FROM bodies ORDER BY run", nullptr, false},
    {Sql::BODY_OF_RUN, "SELECT b.body FROM bodies b WHERE b.run = $1", nullptr, true},
    {Sql::ADD_PLAY, "INSERT INTO plays (play, run) VALUES ($1, $2) ON CONFLICT DO NOTHING", nullptr, false},
    {Sql::OLD_LAYOUT,
     "SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = current_schema() AND table_name = 'runs'"
     " AND column_name = 'body'",
     "SELECT COUNT(*) FROM pragma_table_info('runs') WHERE name = 'body'", false},
};
// Counted from the array itself, so the assert below compares the texts given with the names in
// the header's enum.
constexpr int STATEMENT_COUNT = sizeof STATEMENTS / sizeof STATEMENTS[0];
// A Sql name added without its text, or a text without a name, stops the build here.
static_assert(STATEMENT_COUNT == SQL_COUNT, "every statement has its text");

// Evaluated at compile time: it proves STATEMENTS[i] is the entry for the Sql value i, which the
// text arrays and SqlBinaryResult rely on when they index by the enum's value.
constexpr bool InOrder() {
    for (int i = 0; i < STATEMENT_COUNT; ++i) {
        // The first entry out of place returns false and fails the assert below.
        if (static_cast<int>(STATEMENTS[i].id) != i) return false;
    }
    return true;
}
static_assert(InOrder(), "the statements are listed in the order of their names");

// ?N for $N: SQLite's numbered parameters.
std::string SqliteText(const char* postgres) {
    // Works on a copy; only a '$' followed by a digit becomes '?', its digits kept, so "seq = $12"
    // becomes "seq = ?12".
    std::string text = postgres;
    // Stops one short of the end because it reads text[i + 1]; a '$' that ends the text is left
    // alone.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        // Any '$' before a digit changes, even inside a quoted string, so a text shared by both
        // databases must not quote one; the cast keeps isdigit defined for bytes above 127.
        if (text[i] == '$' && std::isdigit(static_cast<unsigned char>(text[i + 1]))) text[i] = '?';
    }
    return text;
}

// Both sets of texts, indexed by the Sql value and built once, by the static in SqlText.
struct Texts {
    // Sized by SQL_COUNT, so every Sql value has a slot in each.
    std::array<std::string, SQL_COUNT> postgres, sqlite;
    Texts() {
        for (int i = 0; i < STATEMENT_COUNT; ++i) {
            const Statement& s = STATEMENTS[i];
            // PostgreSQL texts are copied as written; each SQLite text is the one given or, when
            // that is null, the rewrite of the PostgreSQL one.
            postgres[i] = s.postgres;
            sqlite[i] = s.sqlite != nullptr ? s.sqlite : SqliteText(s.postgres);
        }
    }
};

// The layout: the same tables in both, with each database's types. `plays` names the play of each
// run kept before a run's id was its play (its id is its file's hash), so that a copy is the same run.
#define LAYOUT(SERIAL_KEY, BIG, BYTES)                                                                              \
    "CREATE TABLE IF NOT EXISTS meta (name TEXT PRIMARY KEY, value TEXT NOT NULL);"                                 \
    "CREATE TABLE IF NOT EXISTS generations (number INTEGER PRIMARY KEY, state TEXT NOT NULL, started TEXT NOT NULL," \
    " switched TEXT NOT NULL DEFAULT '');"                                                                          \
    "CREATE INDEX IF NOT EXISTS generations_by_state ON generations (state);"                                       \
    "CREATE TABLE IF NOT EXISTS players (id " SERIAL_KEY ", name_key TEXT NOT NULL UNIQUE, name TEXT NOT NULL,"     \
    " token_hash TEXT NOT NULL, created TEXT NOT NULL);"                                                            \
    "CREATE TABLE IF NOT EXISTS runs (seq " SERIAL_KEY ", id TEXT NOT NULL UNIQUE, player " BIG " NOT NULL,"        \
    " address TEXT NOT NULL, received TEXT NOT NULL, bytes " BIG " NOT NULL);"                                      \
    "CREATE INDEX IF NOT EXISTS runs_of_player ON runs (player);"                                                   \
    "CREATE INDEX IF NOT EXISTS runs_of_address ON runs (address);"                                                 \
    "CREATE TABLE IF NOT EXISTS bodies (run " BIG " PRIMARY KEY, body " BYTES " NOT NULL);"                         \
    "CREATE TABLE IF NOT EXISTS verdicts (generation INTEGER NOT NULL, run " BIG " NOT NULL, player " BIG          \
    " NOT NULL, status TEXT NOT NULL, reason TEXT NOT NULL, stage INTEGER NOT NULL, score INTEGER NOT NULL,"        \
    " result TEXT NOT NULL, passes " BIG " NOT NULL, game TEXT NOT NULL, math INTEGER NOT NULL, seed " BIG          \
    " NOT NULL, board_day TEXT NOT NULL, verifications INTEGER NOT NULL, PRIMARY KEY (generation, run));"          \
    "CREATE INDEX IF NOT EXISTS verdicts_by_stage ON verdicts (generation, stage, player, score DESC, run)"         \
    " WHERE status = 'verified';"                                                                                   \
    "CREATE INDEX IF NOT EXISTS verdicts_by_day ON verdicts (generation, board_day, player, score DESC, run)"       \
    " WHERE status = 'verified';"                                                                                   \
    "CREATE INDEX IF NOT EXISTS verdicts_by_player ON verdicts (generation, player, score DESC, run)"              \
    " WHERE status = 'verified';"                                                                                   \
    "CREATE INDEX IF NOT EXISTS verdicts_of_run ON verdicts (run);"                                                 \
    "CREATE TABLE IF NOT EXISTS queue (generation INTEGER NOT NULL, run " BIG " NOT NULL, address TEXT NOT NULL,"   \
    " player " BIG " NOT NULL, bytes " BIG " NOT NULL, turn " BIG " NOT NULL, taken INTEGER NOT NULL DEFAULT 0,"   \
    " failures INTEGER NOT NULL DEFAULT 0, last_failure TEXT NOT NULL DEFAULT '',"                                  \
    " retry_at " BIG " NOT NULL DEFAULT 0, PRIMARY KEY (generation, run));"                                         \
    "CREATE INDEX IF NOT EXISTS queue_order ON queue (generation, turn, run);"                                      \
    "CREATE INDEX IF NOT EXISTS queue_of_address ON queue (generation, address);"                                   \
    "CREATE INDEX IF NOT EXISTS queue_of_player ON queue (generation, player);"                                     \
    "CREATE INDEX IF NOT EXISTS queue_of_run ON queue (run);"                                                       \
    "CREATE TABLE IF NOT EXISTS plays (play TEXT PRIMARY KEY, run " BIG " NOT NULL);"                                \
    "CREATE INDEX IF NOT EXISTS plays_of_run ON plays (run);"                                                       \
    "CREATE TABLE IF NOT EXISTS requests (address TEXT NOT NULL, window_start " BIG " NOT NULL,"                    \
    " count " BIG " NOT NULL, PRIMARY KEY (address, window_start));"                                                \
    "INSERT INTO generations (number, state, started) SELECT 1, 'current', '' WHERE NOT EXISTS"                    \
    " (SELECT 1 FROM generations);"                                                                                 \
    "INSERT INTO meta (name, value) VALUES ('tables', '0') ON CONFLICT DO NOTHING;"

// SQLite types: AUTOINCREMENT keeps a removed run's seq from being handed out again. The script
// starts generation 1 as 'current' only while generations is empty, and the 'tables' count at '0'
// only once. A rebuild adds a 'building' generation one past the highest; the switch turns
// 'current' into 'old' and 'building' into 'current' in one update, after which the old queues go
// and only the latest old generation keeps its verdicts, the ones a diff compares against.
const char* const SQLITE_LAYOUT = LAYOUT("INTEGER PRIMARY KEY AUTOINCREMENT", "INTEGER", "BLOB");
// PostgreSQL types: BIGSERIAL draws seq from a sequence and BYTEA holds a file's bytes. In both
// databases runs.bytes is a kept file's size and becomes 0 once its bodies row is gone, so the
// kept-byte sums count only kept files; a file goes only when no queue row of any generation names
// its run and no 'current' or 'building' generation has it verified, so a verdict in an 'old'
// generation keeps none.
const char* const POSTGRES_LAYOUT = LAYOUT("BIGSERIAL PRIMARY KEY", "BIGINT", "BYTEA");

// The layout before this one kept each run's file in its row, its verdict beside it, and players
// by their name as written. Names that differ only in case from an earlier one keep their runs
// under a key no name folds to ("ace~2"): the earliest keeps the name. Refused runs' files go.
#define UPGRADE(LAYOUT_TEXT, AFTER)                                                                                  \
    "DROP INDEX IF EXISTS runs_status; DROP INDEX IF EXISTS runs_stage;"                                            \
    "ALTER TABLE players RENAME TO players_before; ALTER TABLE runs RENAME TO runs_before;" LAYOUT_TEXT              \
    "INSERT INTO players_before (name, token_hash, created) SELECT DISTINCT player, '', '' FROM runs_before"       \
    " WHERE player NOT IN (SELECT name FROM players_before);"                                                       \
    "INSERT INTO players (name_key, name, token_hash, created) SELECT CASE WHEN n = 1 THEN name_key"               \
    " ELSE name_key || '~' || n END, name, token_hash, created FROM (SELECT lower(name) AS name_key, name,"        \
    " token_hash, created, ROW_NUMBER() OVER (PARTITION BY lower(name) ORDER BY created, name) AS n"               \
    " FROM players_before) AS named ORDER BY created, name;"                                                        \
    "INSERT INTO runs (seq, id, player, address, received, bytes) SELECT o.seq, o.id, p.id, '', o.received,"       \
    " CASE WHEN o.status = 'rejected' THEN 0 ELSE length(o.body) END FROM runs_before o"                            \
    " JOIN players p ON p.name = o.player;"                                                                         \
    "INSERT INTO bodies (run, body) SELECT seq, body FROM runs_before WHERE status <> 'rejected';"                  \
    "INSERT INTO verdicts (" VERDICT_COLUMNS ") SELECT 1, o.seq, p.id, o.status, o.reason, o.stage, o.score,"      \
    " o.result, o.passes, o.game, o.math, o.seed, '', o.verifications FROM runs_before o"                           \
    " JOIN players p ON p.name = o.player WHERE o.status IN ('verified', 'rejected');"                              \
    "INSERT INTO queue (generation, run, address, player, bytes, turn) SELECT 1, o.seq, '', p.id, length(o.body), 0" \
    " FROM runs_before o JOIN players p ON p.name = o.player WHERE o.status IN ('pending', 'verifying');"           \
    "DROP TABLE runs_before; DROP TABLE players_before;" AFTER

// The old tables are renamed first, or the layout's CREATE IF NOT EXISTS would find them and make
// nothing; the layout then starts generation 1, which the copied verdicts and queue rows name. A
// name found only in old runs gets a player created '', which sorts first, so with "ace" only in
// runs and "Ace" a player, "ace" keeps the key "ace" and "Ace" gets "ace~2". Runs keep their seq;
// addresses and board days copy as ''. SQLite needs no AFTER step: new seq values start above the
// highest.
const char* const SQLITE_UPGRADE = UPGRADE(LAYOUT("INTEGER PRIMARY KEY AUTOINCREMENT", "INTEGER", "BLOB"), "");
// Rows copied with their numbers leave the new serial behind them.
const char* const POSTGRES_UPGRADE =
    UPGRADE(LAYOUT("BIGSERIAL PRIMARY KEY", "BIGINT", "BYTEA"),
            "SELECT setval(pg_get_serial_sequence('runs', 'seq'), COALESCE((SELECT MAX(seq) FROM runs), 0) + 1, false);");

#undef UPGRADE
#undef LAYOUT
#undef VERDICT_COLUMNS
#undef BEST_PER_PLAYER
#undef RUN_COLUMNS
#undef CURRENT
}  // namespace

// C++ runs a function's static initialisation once even when threads call together, so request
// threads may call this at once. at() throws std::out_of_range for a value outside the enum
// instead of reading past the array, and the reference stays valid for the program's life.
const std::string& SqlText(Sql statement, bool postgres) {
    static const Texts texts;
    const int i = static_cast<int>(statement);
    return postgres ? texts.postgres.at(i) : texts.sqlite.at(i);
}

// Indexes STATEMENTS by the enum's value, which InOrder proves is the entry for that statement.
bool SqlBinaryResult(Sql statement) { return STATEMENTS[static_cast<int>(statement)].binary_result; }

// The whole layout as one script of many statements; each CREATE and INSERT adds only what is
// missing, so an existing database of this layout keeps its rows.
const char* SchemaScript(bool postgres) { return postgres ? POSTGRES_LAYOUT : SQLITE_LAYOUT; }

// Expects the older tables, which OLD_LAYOUT detects by a body column in runs; it renames them,
// makes this layout, copies into it and drops them, the PostgreSQL script ending by moving the
// runs serial past the copied seq numbers.
const char* UpgradeScript(bool postgres) { return postgres ? POSTGRES_UPGRADE : SQLITE_UPGRADE; }
