// Picking the store from the --db argument.
#include "server/store.h"

#include "server/pg_store.h"
#include "server/sqlite_store.h"

namespace {
bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

std::unique_ptr<Store> OpenStore(const std::string& db, std::string& error) {
    if (db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0) return OpenPgStore(db, error);
    // Anything else would become a new SQLite file named after it (a libpq keyword string too).
    if (!EndsWith(db, ".sqlite") && !EndsWith(db, ".db")) {
        error = "--db takes postgresql://... or an SQLite file whose name ends in .sqlite or .db";
        return nullptr;
    }
    return OpenSqliteStore(db, error);
}
