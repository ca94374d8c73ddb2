// The server's settings, from its command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "server/store.h"
#include "server/verify_child.h"

// A run replay of a whole stage is some 100 KiB and its session's keys add a few lines a second of
// menus and runs before it; 4 MiB holds hours of session.
constexpr size_t DEFAULT_MAX_BODY = size_t(4) << 20;
constexpr int DEFAULT_SUBMISSIONS_PER_MINUTE = 30;
constexpr int RATE_WINDOW_SECONDS = 60;
// Threads answering the routes that read the store; a connection holds none while it waits or is
// read, so a few suffice. They share fewer store connections (each holds one only for its queries).
constexpr int DEFAULT_HTTP_THREADS = 8;
constexpr int DEFAULT_STORE_CONNECTIONS = 8;
// An idle worker looks at the queue this often; a new run wakes it at once.
constexpr int QUEUE_WAIT_MS = 2000;
constexpr int TABLE_LENGTH = 100;  // entries in a table
// A run whose verification failed on the server's side waits this long before its next try.
constexpr int FIRST_RETRY_SECONDS = 2;
// What one address and one player may have kept: a few runs waiting (the game sends its outbox one
// run at a time), and replay files of hundreds of whole stages.
constexpr SubmitLimits DEFAULT_SUBMIT_LIMITS = {16, 8, int64_t(512) << 20, int64_t(256) << 20};

struct ServerConfig {
    std::string db;
    std::string host = "127.0.0.1";
    int port = 8080;
    size_t max_body = DEFAULT_MAX_BODY;
    int submissions_per_minute = DEFAULT_SUBMISSIONS_PER_MINUTE;
    int workers = 1;  // verification children at once
    int http_threads = DEFAULT_HTTP_THREADS;
    int store_connections = DEFAULT_STORE_CONNECTIONS;
    std::string program;  // this program's path, for starting the verification children
    ChildLimits limits = DEFAULT_CHILD_LIMITS;
    std::string page;  // the game's built page folder served under /page/, "" for none
    SubmitLimits submit_limits = DEFAULT_SUBMIT_LIMITS;
    int first_retry_seconds = FIRST_RETRY_SECONDS;
    // Reverse proxies whose X-Forwarded-For names the client (IP addresses).
    std::vector<std::string> trusted_proxies;
    std::string daily_secret;  // the database's secret of the daily seeds, read at start
};
