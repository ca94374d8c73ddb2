// The PostgreSQL store: shared by any number of server processes; the queue is taken with row locks.
#pragma once

#include <memory>
#include <string>

#include "server/store.h"

std::unique_ptr<Store> OpenPgStore(const std::string& url, std::string& error);
