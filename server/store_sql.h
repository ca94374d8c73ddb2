// The store's statements, one table for both databases: PostgreSQL's text ($1, $2 ...), from which
// SQLite's is made (?1, ?2 ...) unless SQLite needs its own.
#pragma once

#include <string>

enum class Sql : int {
    FIND_PLAYER,
    CLAIM_PLAYER,
    REPLACE_PLAYER_HASH,
    GET_META,
    PUT_META_IF_NEW,
    BUMP_TABLES,
    DROP_OLD_REQUESTS,
    COUNT_REQUEST,
    RUN_BY_ID,
    LIST_RUNS,
    PENDING_OF_ADDRESS,
    PENDING_OF_PLAYER,
    KEPT_BYTES_OF_ADDRESS,
    KEPT_BYTES_OF_PLAYER,
    QUEUE_FRONT,
    PENDING_RUNS,
    ADD_RUN,
    RESUBMIT_RUN,
    ADD_BODY,
    ENQUEUE,
    TAKE_SERVED,
    TAKE_REBUILT,
    TAKEN_RUN,
    ADD_VERDICT,
    DEQUEUE,
    PURGE_BODY,
    ZERO_BYTES_OF_RUN,
    FAIL_RUN,
    RELEASE_RUN,
    RECOVER_QUEUE,
    RETRY_HELD,
    GET_REPLAY,
    STAGE_TABLE,
    DAILY_TABLE,
    PLAYER_RUNS,
    SEQS_OF_ID,
    SEQS_OF_PLAYER,
    SEQS_OF_GAME,
    SEQS_OF_MATH,
    DELETE_BODY,
    DELETE_PLAYS,
    DELETE_QUEUED,
    DELETE_VERDICTS,
    DELETE_RUN,
    DELETE_PLAYER,
    GENERATION_IN_STATE,
    LATEST_OLD_GENERATION,
    NEW_GENERATION,
    QUEUE_ALL_KEPT,
    CARRY_REFUSALS,
    QUEUE_COUNTS,
    SWITCH_GENERATIONS,
    DROP_OLD_QUEUES,
    DROP_OLDER_VERDICTS,
    DROP_OLDER_GENERATIONS,
    PURGE_UNNEEDED_BODIES,
    ZERO_BYTES_WITHOUT_BODY,
    DIFF_GENERATIONS,
    VERIFIED_FOR_BOARD_DAYS,
    SET_BOARD_DAY,
    RUN_ID_OF_PLAY,
    KEPT_BODIES,
    BODY_OF_RUN,
    ADD_PLAY,
    OLD_LAYOUT,
    COUNT,  // not a statement: how many there are
};
constexpr int SQL_COUNT = static_cast<int>(Sql::COUNT);

// The statement's text for the database named.
const std::string& SqlText(Sql statement, bool postgres);
// Its results are fetched as raw bytes (PostgreSQL's binary format; every column text or bytes).
bool SqlBinaryResult(Sql statement);

// The layout of a new database, and the upgrade of one made before bodies had their own table.
const char* SchemaScript(bool postgres);
const char* UpgradeScript(bool postgres);
