// The figures, and the few lines of Prometheus' text format they are written in (every label value
// is one of the routes' own names, which need no escaping).
#include "server/metrics.h"

#include <cstdio>
#include <exception>

#include <nlohmann/json.hpp>

namespace {
// Writes the HELP and TYPE lines that must precede a family's samples.
void Family(std::string& out, const char* name, const char* type, const char* help) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

// %.6g keeps bounds short and exact: 0.025 prints "0.025", 1 prints "1", and 2.5 prints "2.5". The
// sum of seconds is given to six significant digits.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}
}  // namespace

void VerificationStats::Add(bool verified, double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++(verified ? figures_.verified : figures_.rejected);
    figures_.seconds += seconds;
    for (size_t i = 0; i < VERIFY_BUCKET_COUNT; ++i) {
        if (seconds <= VERIFY_BUCKETS[i]) ++figures_.at_most[i];
    }
}

// The copy is taken under the lock so that counts, sum and buckets describe the same set of
// verdicts.
VerificationStats::Figures VerificationStats::Get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return figures_;
}

// A function-local static, built on its first call; C++ makes that construction thread-safe.
VerificationStats& Verifications() {
    static VerificationStats stats;
    return stats;
}

std::string MetricsText(const std::vector<HttpCount>& requests, size_t connections,
                        const VerificationStats::Figures& verdicts, int64_t queue) {
    std::string out;
    Family(out, "vandrel_http_requests_total", "counter",
           "Requests answered, by route (\"-\": refused before any route) and status.");
    for (const HttpCount& count : requests) {
        out += "vandrel_http_requests_total{route=\"" + count.route + "\",status=\"" + std::to_string(count.status) +
               "\"} " + std::to_string(count.count) + "\n";
    }
    Family(out, "vandrel_http_connections", "gauge", "Client connections open.");
    out += "vandrel_http_connections " + std::to_string(connections) + "\n";
    Family(out, "vandrel_verifications_total", "counter", "Verdicts of this process's workers.");
    out += "vandrel_verifications_total{verdict=\"verified\"} " + std::to_string(verdicts.verified) + "\n";
    out += "vandrel_verifications_total{verdict=\"rejected\"} " + std::to_string(verdicts.rejected) + "\n";
    Family(out, "vandrel_verification_seconds", "histogram", "Time from a run taken to its verdict.");
    for (size_t i = 0; i < VERIFY_BUCKET_COUNT; ++i) {
        out += "vandrel_verification_seconds_bucket{le=\"" + Number(VERIFY_BUCKETS[i]) + "\"} " +
               std::to_string(verdicts.at_most[i]) + "\n";
    }
    // Each Add raises either verified or rejected, so their sum is both the +Inf bucket and the
    // count.
    const uint64_t total = verdicts.verified + verdicts.rejected;
    out += "vandrel_verification_seconds_bucket{le=\"+Inf\"} " + std::to_string(total) + "\n";
    out += "vandrel_verification_seconds_sum " + Number(verdicts.seconds) + "\n";
    out += "vandrel_verification_seconds_count " + std::to_string(total) + "\n";
    Family(out, "vandrel_queue_length", "gauge", "Runs waiting for a verdict (in the whole database).");
    out += "vandrel_queue_length " + std::to_string(queue) + "\n";
    return out;
}

void AddStatusRoutes(HttpServer& server, StorePool& pool) {
    // Any exception from borrowing or counting turns the answer into 503; the message goes to
    // stderr, not to the client.
    server.Get("/healthz", "/healthz", [&pool](const HttpRequest&, HttpResponse& res) {
        try {
            const int64_t queue = pool.Borrow()->PendingRuns();
            res.SetContent(nlohmann::json({{"status", "ok"}, {"queue", queue}}).dump(), "application/json");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vandrel-scores: %s\n", e.what());
            res.status = 503;
            res.SetContent(nlohmann::json({{"status", "failing"}, {"reason", "the database does not answer"}}).dump(),
                           "application/json");
        }
    });
    // Unlike /healthz, this always answers 200. A database failure only shows as a queue length of
    // -1, so the HTTP and verification figures can still be scraped.
    server.Get("/metrics", "/metrics", [&server, &pool](const HttpRequest&, HttpResponse& res) {
        int64_t queue = -1;  // the database does not answer
        try {
            queue = pool.Borrow()->PendingRuns();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vandrel-scores: %s\n", e.what());
        }
        res.SetContent(MetricsText(server.Counts(), server.Connections(), Verifications().Get(), queue),
                       "text/plain; version=0.0.4; charset=utf-8");
    });
}
