// One HTTP exchange with the score server: libcurl here, WinHTTP in the Windows build; the caller
// reads the answer. Bounded in time and size, and ended early by the stop flag.
#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

struct HttpCall {
    std::string url;
    const std::string* body = nullptr;  // POST these bytes; GET when null
    std::vector<std::pair<std::string, std::string>> headers;
    const std::atomic<bool>* stop = nullptr;  // set: the exchange ends as soon as it can
};

// How long a connection may take to open, and the whole exchange.
constexpr long HTTP_CONNECT_TIMEOUT_S = 5;
constexpr long HTTP_TRANSFER_TIMEOUT_S = 30;
// Largest answer read from the server; anything longer is no answer of its.
constexpr size_t MAX_ANSWER_BYTES = 1 << 20;

// True with the status and the answer's bytes when an HTTP answer came; false with the reason
// (the library's words, possibly several lines) when none did, or it was longer than MAX_ANSWER_BYTES.
bool HttpExchange(const HttpCall& call, long& status, std::string& answer, std::string& reason);
