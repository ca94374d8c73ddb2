// Picking the store from the --db argument.
#include "server/store.h"

#include "server/pg_store.h"
#include "server/sqlite_store.h"

std::unique_ptr<Store> OpenStore(const std::string& db, std::string& error) {
    if (db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0) return OpenPgStore(db, error);
    return OpenSqliteStore(db, error);
}
