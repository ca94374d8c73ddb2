// Verification workers: each takes the oldest pending run from the shared queue, verifies it in a
// child process and stores the verdict; with its own store connection, as the run stays locked meanwhile.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/config.h"

class Workers {
public:
    // Opens one connection per worker and starts them; false with error when one cannot connect.
    bool Start(const ServerConfig& config, std::string& error);
    // Asks them to stop after the run each has in hand, and waits.
    void Stop();
    ~Workers() { Stop(); }

private:
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> threads_;
};
