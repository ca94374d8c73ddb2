// The HTTP interface: submissions, runs, tables, the daily board, replay files and the HTML page.
#pragma once

#include <httplib.h>

#include "server/config.h"
#include "server/store_pool.h"

void AddRoutes(httplib::Server& server, StorePool& pool, const ServerConfig& config);
