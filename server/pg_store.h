// The PostgreSQL half of the store: shared by any number of server processes; the queue is taken
// with row locks, and a broken connection is replaced on its next use.
#pragma once

#include <memory>
#include <string>

#include "server/database.h"

std::unique_ptr<Database> OpenPgDatabase(const std::string& url, std::string& error);
