// The SQLite half of the store: one file, served by one process at a time (other processes, the
// admin commands, may read and moderate it meanwhile).
#pragma once

#include <memory>
#include <string>

#include "server/database.h"

std::unique_ptr<Database> OpenSqliteDatabase(const std::string& path, std::string& error);
