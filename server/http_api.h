// The HTTP interface: submissions, runs, tables, the daily board, replay files and the HTML page.
#pragma once

#include "server/config.h"
#include "server/http_server.h"
#include "server/store_pool.h"

void AddRoutes(HttpServer& server, StorePool& pool, const ServerConfig& config);
