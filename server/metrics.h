// The server's figures for /metrics (Prometheus' text format) and /healthz: requests by route and
// status, verdicts and their time, the queue.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "server/http_server.h"
#include "server/store_pool.h"

// Upper bounds of the verification time's histogram, in seconds (the child's wall clock is 30 s).
constexpr size_t VERIFY_BUCKET_COUNT = 10;
constexpr std::array<double, VERIFY_BUCKET_COUNT> VERIFY_BUCKETS = {0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10, 30};

class VerificationStats {
public:
    struct Figures {
        uint64_t verified = 0;
        uint64_t rejected = 0;
        double seconds = 0;  // the sum over every verdict
        std::array<uint64_t, VERIFY_BUCKET_COUNT> at_most{};  // verdicts within each bound
    };
    void Add(bool verified, double seconds);
    Figures Get() const;

private:
    mutable std::mutex mutex_;
    Figures figures_;
};

// The process's verification figures, added to by the workers.
VerificationStats& Verifications();

std::string MetricsText(const std::vector<HttpCount>& requests, size_t connections,
                        const VerificationStats::Figures& verdicts, int64_t queue);

// GET /healthz (the database answers, the queue's length; 503 when it does not) and GET /metrics.
void AddStatusRoutes(HttpServer& server, StorePool& pool);
