// vandrel-scores: the score server, its verification child and its moderation commands.
#include <arpa/inet.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "server/admin.h"
#include "server/config.h"
#include "server/daily.h"
#include "server/http_api.h"
#include "server/http_server.h"
#include "server/metrics.h"
#include "server/page_files.h"
#include "server/players.h"
#include "server/rebuild.h"
#include "server/store_pool.h"
#include "server/verify_child.h"
#include "server/worker.h"

namespace {
const char* const USAGE =
    "usage: vandrel-scores --db FILE|postgresql://... --listen HOST:PORT [--workers N] [--rate N]\n"
    "                      [--max-body BYTES] [--http-threads N] [--page DIR] [--trust-proxy ADDR[,ADDR...]]\n"
    "       vandrel-scores verify [--max-session-passes N] [--max-run-passes N]   (a replay on standard input)\n"
    "       vandrel-scores admin --db DB list | remove RUN | remove-player NAME | remove-version game|math VERSION\n"
    "                                  | retry RUN|all | diff\n"
    "       vandrel-scores rebuild --db DB [--workers N]   (every kept run verified anew into new tables)\n"
    "       vandrel-scores token   (prints a new player token)\n";
constexpr int EXIT_USAGE = 2;
// Requests one connection may carry before the server closes it.
constexpr size_t KEEP_ALIVE_REQUESTS = 100;

// Prints the reason and then the whole usage text on stderr; callers return its result straight
// from main, so every command-line mistake exits with EXIT_USAGE.
int Usage(const std::string& why) {
    std::fprintf(stderr, "vandrel-scores: %s\n%s", why.c_str(), USAGE);
    return EXIT_USAGE;
}

// Accepts only a whole decimal number within low..high inclusive. errno is cleared first so that
// an overflow (ERANGE) from strtoll is caught, end != text rejects an empty value, and *end ==
// '\0' rejects trailing text: "8080x" fails, and "65536" fails against high 65535. Leading spaces
// are still skipped by strtoll.
bool Number(const char* text, long long low, long long high, long long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

// Addresses separated by commas, each an IPv4 or IPv6 address.
bool ProxyAddresses(const std::string& list, std::vector<std::string>& addresses) {
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string address = list.substr(start, comma - start);
        // The buffer is sized for IPv6, the larger of the two forms; it only receives the parse
        // and is never read.
        unsigned char bytes[sizeof(in6_addr)];
        if (inet_pton(AF_INET, address.c_str(), bytes) != 1 && inet_pton(AF_INET6, address.c_str(), bytes) != 1) {
            return false;
        }
        addresses.push_back(address);
        start = comma + 1;
    }
    return true;
}

int Verify(int argc, char** argv) {
    VerifyLimits limits = DEFAULT_VERIFY_LIMITS;
    // Options come in name/value pairs after "verify", each value from 1 to 2^40. A bad or missing
    // value is reported before the option's name is looked at.
    for (int i = 2; i < argc; i += 2) {
        long long value = 0;
        if (i + 1 >= argc || !Number(argv[i + 1], 1, 1LL << 40, value)) return Usage("verify: bad arguments");
        if (std::strcmp(argv[i], "--max-session-passes") == 0) {
            limits.max_session_passes = value;
        } else if (std::strcmp(argv[i], "--max-run-passes") == 0) {
            limits.max_run_passes = value;
        } else {
            return Usage(std::string("verify: unknown option ") + argv[i]);
        }
    }
    return VerifyMain(limits);
}

bool ParseServe(int argc, char** argv, ServerConfig& config, std::string& error) {
    std::string listen;
    // Options are read in pairs from argv[1]. A repeated option overwrites the earlier value,
    // except --trust-proxy, whose addresses are appended.
    for (int i = 1; i < argc; i += 2) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            error = option + " needs a value";
            return false;
        }
        const char* value = argv[i + 1];
        long long n = 0;
        auto number = [&](long long low, long long high) {
            if (Number(value, low, high, n)) return true;
            error = option + " takes a number from " + std::to_string(low) + " to " + std::to_string(high);
            return false;
        };
        if (option == "--db") {
            config.db = value;
        } else if (option == "--listen") {
            listen = value;
        } else if (option == "--workers") {
            if (!number(1, 256)) return false;
            config.workers = static_cast<int>(n);
        } else if (option == "--rate") {
            if (!number(1, 1000000)) return false;
            config.submissions_per_minute = static_cast<int>(n);
        } else if (option == "--max-body") {
            if (!number(1024, 64LL << 20)) return false;
            config.max_body = static_cast<size_t>(n);
        } else if (option == "--page") {
            config.page = value;
        } else if (option == "--trust-proxy") {
            if (!ProxyAddresses(value, config.trusted_proxies)) {
                error = "--trust-proxy takes IP addresses separated by commas";
                return false;
            }
        } else if (option == "--http-threads") {
            if (!number(1, 256)) return false;
            config.http_threads = static_cast<int>(n);
        } else {
            error = "unknown option " + option;
            return false;
        }
    }
    // The last colon splits host from port, so "::1:8080" gives host "::1" and port 8080. A
    // missing --listen leaves listen empty and fails the same check as a missing port.
    const size_t colon = listen.rfind(':');
    long long port = 0;
    if (config.db.empty() || colon == std::string::npos || !Number(listen.c_str() + colon + 1, 0, 65535, port)) {
        error = "--db and --listen HOST:PORT are needed";
        return false;
    }
    config.host = listen.substr(0, colon);
    config.port = static_cast<int>(port);
    return true;
}

int Serve(int argc, char** argv) {
    ServerConfig config;
    std::string error;
    if (!ParseServe(argc, argv, config, error)) return Usage(error);
    if (!InitCrypto()) {
        std::fprintf(stderr, "vandrel-scores: libsodium cannot start\n");
        return 1;
    }
    config.program = OwnPath();
    // SIGINT and SIGTERM are taken by one thread that stops the server; a client gone mid-answer
    // is an error on its socket, not a signal.
    signal(SIGPIPE, SIG_IGN);
    // The signals are blocked before the pool, the workers or the server start any thread, because
    // new threads inherit this mask. A thread started earlier could take SIGINT with its default
    // action and end the process without a stop.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);

    StorePool pool;
    if (!pool.Open(config.db, config.store_connections, error)) {
        std::fprintf(stderr, "vandrel-scores: %s\n", error.c_str());
        return 1;
    }
    // Failing here exits with 1 before any worker or listener has started.
    if (!pool.Borrow()->OwnQueue(Queue::SERVE, error)) {
        std::fprintf(stderr, "vandrel-scores: %s\n", error.c_str());
        return 1;
    }
    // Made by the first process to ask, so that every process on the database tells the same seeds.
    config.daily_secret = pool.Borrow()->Secret(BOARD_SECRET);
    Workers workers;
    if (!workers.Start(config, Queue::SERVE, error)) {
        std::fprintf(stderr, "vandrel-scores: %s\n", error.c_str());
        return 1;
    }
    HttpLimits limits;
    limits.max_body = config.max_body;
    limits.pool_threads = config.http_threads;
    limits.keep_alive_requests = KEEP_ALIVE_REQUESTS;
    limits.trusted_proxies = config.trusted_proxies;
    // Limits are copied from the parsed options before the routes are added; KEEP_ALIVE_REQUESTS
    // is fixed, not an option.
    HttpServer server(limits);
    AddRoutes(server, pool, config);
    AddStatusRoutes(server, pool);
    // The game's page beside the tables, so WATCH and a run sent from the page share one origin.
    PageFiles page;
    if (!config.page.empty()) {
        if (!page.Open(config.page)) {
            std::fprintf(stderr, "vandrel-scores: --page %s is not a folder\n", config.page.c_str());
            return 1;
        }
        // The page route is registered only when --page was given. It captures page by reference,
        // which lives until Serve returns after Run.
        server.Get("/page(/.*)?", "/page", [&page](const HttpRequest& req, HttpResponse& res) { page.Serve(req, res); },
                   RunOn::LOOP);
    }
    // The port Listen returns is the one printed, not config.port; a negative value means failure
    // with error set.
    const int port = server.Listen(config.host, config.port, error);
    if (port < 0) {
        std::fprintf(stderr, "vandrel-scores: %s\n", error.c_str());
        return 1;
    }
    std::printf("vandrel-scores: listening on %s:%d\n", config.host.c_str(), port);
    // Flushed so that a process reading the piped stdout sees the listening line at once rather
    // than when the buffer fills.
    std::fflush(stdout);
    // sigwait returns when either blocked signal arrives, and Stop makes Run return. The thread is
    // detached, so returning from Serve never waits on a thread that may still sit in sigwait.
    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stops, &sig);
        server.Stop();
    });
    stopper.detach();
    server.Run();
    // Workers are stopped only after the HTTP server has finished.
    workers.Stop();
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    // verify is dispatched outside the try, so its exceptions are not turned into the exit status
    // 1 below.
    if (argc >= 2 && std::strcmp(argv[1], "verify") == 0) return Verify(argc, argv);
    try {
        if (argc >= 2 && std::strcmp(argv[1], "admin") == 0) return AdminMain(argc - 2, argv + 2);
        if (argc >= 2 && std::strcmp(argv[1], "rebuild") == 0) return RebuildMain(argc - 2, argv + 2);
        // token is taken only alone; "token x" falls through to Serve, which refuses "token" as an
        // option needing a value.
        if (argc == 2 && std::strcmp(argv[1], "token") == 0) {
            if (!InitCrypto()) return 1;
            std::puts(NewToken().c_str());
            return 0;
        }
        // No arguments at all is a usage error on stderr with status 2; --help prints the same
        // text on stdout and succeeds.
        if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
            std::fputs(USAGE, argc < 2 ? stderr : stdout);
            return argc < 2 ? EXIT_USAGE : 0;
        }
        return Serve(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vandrel-scores: %s\n", e.what());
        return 1;
    }
}
