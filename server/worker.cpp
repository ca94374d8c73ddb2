// The workers' loop.
#include "server/worker.h"

#include <chrono>
#include <cstdio>
#include <exception>

#include "server/metrics.h"
#include "server/store.h"

bool Workers::Start(const ServerConfig& config, std::string& error) {
    std::vector<std::unique_ptr<Store>> stores;
    for (int i = 0; i < config.workers; ++i) {
        std::unique_ptr<Store> store = OpenStore(config.db, error);
        if (!store) return false;
        stores.push_back(std::move(store));
    }
    for (auto& owned : stores) {
        threads_.emplace_back([this, config, store = std::shared_ptr<Store>(std::move(owned))] {
            while (!stopping_) {
                QueuedRun run;
                bool taken = false;
                try {
                    taken = store->TakeRun(run);
                    if (taken) {
                        const auto start = std::chrono::steady_clock::now();
                        const RunOutcome outcome = VerifyInChild(config.program, run.body, config.limits);
                        store->FinishRun(run.id, outcome);
                        Verifications().Add(outcome.verified, std::chrono::duration<double>(
                                                                  std::chrono::steady_clock::now() - start).count());
                    }
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "vandrel-scores: %s\n", e.what());
                    // Whether or not a run was taken, what the failed statement left open is undone
                    // (on PostgreSQL an aborted transaction would refuse every later statement).
                    try {
                        store->ReleaseRun(run.id);
                    } catch (const std::exception&) {
                    }
                    taken = false;
                }
                if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(QUEUE_POLL_MS));
            }
        });
    }
    return true;
}

void Workers::Stop() {
    stopping_ = true;
    for (std::thread& t : threads_) {
        if (t.joinable()) t.join();
    }
    threads_.clear();
}
