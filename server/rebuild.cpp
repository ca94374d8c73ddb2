// The rebuild's loop: start or join the generation being built, verify until its queue is empty,
// switch the served tables to it, and say how fast it went.
#include "server/rebuild.h"

#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "server/config.h"
#include "server/worker.h"

namespace {
// The loop below wakes at this interval, as the timeout of sigtimedwait, to read the store's
// progress; a stop signal ends the wait sooner.
constexpr int PROGRESS_MS = 250;
constexpr int MAX_WORKERS = 256;

// Prints the reason and the usage line to stderr and returns 2, the status for a bad command line,
// apart from 1 for a rebuild that failed or stopped.
int Usage(const char* why) {
    std::fprintf(stderr, "vandrel-scores: rebuild: %s\nusage: vandrel-scores rebuild --db DB [--workers N]\n", why);
    return 2;
}

// The current UTC time as year-month-day, T, hours:minutes:seconds and Z; BeginRebuild and
// SwitchIfComplete take it as the date.
std::string Now() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// User plus system CPU time of child processes that have ended and been waited for, which is what
// RUSAGE_CHILDREN counts; it is read after workers.Stop() for that reason.
double ChildrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
}  // namespace

int RebuildMain(int argc, char** argv) {
    ServerConfig config;
    // Options come in pairs, so i steps by two over the arguments after "rebuild"; an option left
    // without a value fails rather than reading past argv.
    for (int i = 0; i < argc; i += 2) {
        if (i + 1 >= argc) return Usage("an option without its value");
        if (std::strcmp(argv[i], "--db") == 0) {
            config.db = argv[i + 1];
        } else if (std::strcmp(argv[i], "--workers") == 0) {
            char* end = nullptr;
            const long n = std::strtol(argv[i + 1], &end, 10);
            // strtol alone would take "4x" as 4: an empty value, trailing characters and numbers
            // outside 1 to MAX_WORKERS are all refused.
            if (*argv[i + 1] == '\0' || *end != '\0' || n < 1 || n > MAX_WORKERS) {
                return Usage("--workers takes a number from 1 to 256");
            }
            config.workers = static_cast<int>(n);
        } else {
            return Usage("unknown option");
        }
    }
    if (config.db.empty()) return Usage("--db is needed");
    config.program = OwnPath();
    // A stop leaves the generation half built: the next rebuild goes on with it.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    // Blocked, SIGINT and SIGTERM stay pending until sigtimedwait in the loop takes them, so a
    // stop ends the loop and the workers are stopped instead of the process ending at once.
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    // A write to a closed pipe or socket then returns an error instead of ending the process.
    signal(SIGPIPE, SIG_IGN);

    std::string error;
    std::unique_ptr<Store> store = OpenStore(config.db, error);
    // Taking the rebuild queue's role first: on SQLite a second rebuild of the same file is
    // refused here.
    if (!store || !store->OwnQueue(Queue::REBUILD, error)) {
        std::fprintf(stderr, "vandrel-scores: %s\n", error.c_str());
        return 1;
    }
    // A generation already being built is joined, not begun again; begun.queued is what is left of
    // it.
    const RebuildState begun = store->BeginRebuild(Now());
    std::printf("rebuild: generation %d, %lld runs to verify, %d worker%s here\n", begun.generation,
                static_cast<long long>(begun.queued), config.workers, config.workers == 1 ? "" : "s");
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    Workers workers;
    if (!workers.Start(config, Queue::REBUILD, error)) {
        std::fprintf(stderr, "vandrel-scores: %s\n", error.c_str());
        return 1;
    }
    const timespec wait = {0, PROGRESS_MS * 1000000L};
    int status = 0;
    for (;;) {
        // A positive result is the number of a stop signal taken from the pending set; on timeout
        // it is -1 and the loop goes on to poll.
        if (sigtimedwait(&stops, nullptr, &wait) > 0) {
            std::fprintf(stderr, "vandrel-scores: rebuild stopped; the next rebuild goes on from here\n");
            status = 1;
            break;
        }
        try {
            const RebuildState now = store->RebuildProgress();
            // Done when the generation being built is no longer begun's (another process switched,
            // or none is building, giving 0), or when its queue is empty and the switch succeeds;
            // SwitchIfComplete is true also when another process switched first.
            if (now.generation != begun.generation || (now.queued == 0 && store->SwitchIfComplete(Now()))) break;
            // Held runs are not taken again, so when every queued run is held the queue never
            // empties: 3 queued and 3 held stops here, 3 queued and 2 held goes on waiting.
            if (now.queued > 0 && now.queued == now.held) {
                std::fprintf(stderr,
                             "vandrel-scores: %lld run%s could not be verified (see admin list); after `admin retry "
                             "all`, the next rebuild goes on from here\n",
                             static_cast<long long>(now.held), now.held == 1 ? "" : "s");
                status = 1;
                break;
            }
        } catch (const std::exception& e) {
            // The workers meet the same trouble and wait it out; so does this loop.
            std::fprintf(stderr, "vandrel-scores: %s\n", e.what());
        }
    }
    // Stopped before the counts are read, so the verdicts and the children's CPU time are
    // complete.
    workers.Stop();
    if (status != 0) return status;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = ChildrenCpuSeconds();
    // Only this process's workers' verdicts; runs verified by other processes on the same database
    // are not counted.
    const int64_t runs = workers.Verdicts();
    // A zero elapsed or CPU time prints 0.0 rather than dividing by zero.
    std::printf("rebuild: generation %d served; %lld runs verified here in %.2f s (%.1f runs/s, %.1f runs per CPU "
                "second of verification)\n",
                begun.generation, static_cast<long long>(runs), seconds, seconds > 0 ? runs / seconds : 0.0,
                cpu > 0 ? runs / cpu : 0.0);
    return 0;
}
