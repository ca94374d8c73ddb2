// The workers' loop: a failure of the database or of the child never ends it, and never becomes
// a run's verdict.
#include "server/worker.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>

#include "server/daily.h"
#include "server/metrics.h"

namespace {
// How long a worker waits after the database failed before it tries again.
constexpr int ERROR_PAUSE_MS = 1000;
constexpr int PAUSE_SLICE_MS = 100;

// Says what went wrong once, not at every try, and says when it is mended.
class TroubleLog {
public:
    void Failed(const std::string& what) {
        if (what != last_) std::fprintf(stderr, "vandrel-scores: %s\n", what.c_str());
        last_ = what;
    }
    void Mended() {
        if (!last_.empty()) std::fprintf(stderr, "vandrel-scores: the database answers again\n");
        last_.clear();
    }

private:
    std::string last_;
};
}  // namespace

bool Workers::Start(const ServerConfig& config, Queue queue, std::string& error) {
    std::vector<std::unique_ptr<Store>> stores;
    for (int i = 0; i < config.workers; ++i) {
        std::unique_ptr<Store> store = OpenStore(config.db, error);
        if (!store) return false;
        stores.push_back(std::move(store));
    }
    stopping_ = false;
    for (auto& owned : stores) {
        threads_.emplace_back([this, config, queue, store = std::shared_ptr<Store>(std::move(owned))] {
            Work(*store, config, queue);
        });
    }
    return true;
}

void Workers::Work(Store& store, const ServerConfig& config, Queue queue) {
    TroubleLog trouble;
    std::string secret;
    // A run whose release failed with the database (SQLite marks it taken): released before any
    // other is taken, so that it is not left taken until the next start.
    std::optional<QueuedRun> unreleased;
    while (!stopping_) {
        std::optional<QueuedRun> run;
        try {
            if (unreleased) {
                store.ReleaseRun(*unreleased);
                unreleased.reset();
            }
            if (secret.empty()) secret = store.Secret(BOARD_SECRET);
            QueuedRun taken;
            if (!store.TakeRun(queue, taken)) {
                trouble.Mended();
                store.WaitForWork(QUEUE_WAIT_MS, stopping_);
                continue;
            }
            trouble.Mended();
            run = std::move(taken);
            const auto start = std::chrono::steady_clock::now();
            ChildResult result = VerifyInChild(config.program, run->body, config.limits, &stopping_);
            if (result.kind == ChildResult::STOPPED) {
                store.ReleaseRun(*run);
            } else if (result.kind == ChildResult::FAILED) {
                const bool held = store.FailRun(*run, result.why, config.first_retry_seconds);
                std::fprintf(stderr, "vandrel-scores: run %s: %s (%s)\n", run->id.c_str(), result.why.c_str(),
                             held ? "held: `admin retry` puts it back in the queue" : "it will be tried again");
            } else {
                if (result.outcome.verified) {
                    result.outcome.board_day = BoardDay(result.outcome.seed, run->received, secret);
                }
                store.FinishRun(*run, result.outcome);
                ++verdicts_;
                Verifications().Add(result.outcome.verified,
                                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            }
        } catch (const std::exception& e) {
            trouble.Failed(e.what());
            if (run) {
                try {
                    store.ReleaseRun(*run);
                } catch (const std::exception&) {
                    unreleased = std::move(run);
                }
            }
            Pause(ERROR_PAUSE_MS);
        }
    }
}

void Workers::Pause(int ms) {
    for (int waited = 0; waited < ms && !stopping_; waited += PAUSE_SLICE_MS) {
        std::this_thread::sleep_for(std::chrono::milliseconds(PAUSE_SLICE_MS));
    }
}

void Workers::Stop() {
    stopping_ = true;
    for (std::thread& t : threads_) {
        if (t.joinable()) t.join();
    }
    threads_.clear();
}
