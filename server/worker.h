// Verification workers: each takes the next run from a queue, verifies it in a child process and
// stores the verdict, with its own store connection (on PostgreSQL the run stays locked meanwhile).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/config.h"
#include "server/store.h"

class Workers {
public:
    // Opens one connection per worker and starts them on the queue; false with error when one
    // cannot connect.
    bool Start(const ServerConfig& config, Queue queue, std::string& error);
    // Each kills the child in hand and puts its run back in the queue; returns once all have.
    void Stop();
    // Verdicts stored so far.
    int64_t Verdicts() const { return verdicts_; }
    ~Workers() { Stop(); }

private:
    void Work(Store& store, const ServerConfig& config, Queue queue);
    // Sleeps up to ms, less when stopping.
    void Pause(int ms);

    std::atomic<bool> stopping_{false};
    std::atomic<int64_t> verdicts_{0};
    std::vector<std::thread> threads_;
};
