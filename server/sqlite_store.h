// The SQLite store: one file, for one server process (its queue is not shared between processes).
#pragma once

#include <memory>
#include <string>

#include "server/store.h"

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, std::string& error);
