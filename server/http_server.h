// The score server's HTTP front door: one event loop reads every request whole, within a deadline
// and size caps, before a route sees it; routes run on the loop (answers from memory) or on a small
// pool of threads (answers from the store). The HTTP library stays inside http_server.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct HttpRequest {
    std::string method;  // as sent; HEAD is answered by the GET routes
    std::string path;    // the target before any '?', not decoded
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The client's address as the front door trusts it: the connection's peer, or the address a
    // trusted proxy forwarded. Rate limits and per-address caps count this.
    std::string client;
    std::vector<std::string> matches;  // the route pattern's groups; [0] is the whole path

    // The header's first value ("" when it is absent); names are compared without case.
    std::string Header(const std::string& name) const;
    // Whether Accept-Encoding takes the content coding ("gzip"): named or "*", with a q above 0.
    bool AcceptsEncoding(const std::string& coding) const;
};

struct HttpResponse {
    int status = 200;
    std::string content_type;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // Cache-Control, Content-Encoding...
    // A quoted entity tag, or "": the front door answers a matching If-None-Match with 304.
    std::string etag;
    // Of an answer the front door gives itself: why, in one line ("" where only the status says it).
    std::string reason;

    void SetContent(std::string text, std::string type) {
        body = std::move(text);
        content_type = std::move(type);
    }
};

using HttpHandler = std::function<void(const HttpRequest&, HttpResponse&)>;

// Where a route runs: on the event loop (it must answer at once, from memory) or on the pool.
enum class RunOn { LOOP, POOL };

struct HttpLimits {
    size_t max_body = 4 << 20;  // a larger body is refused (413) as soon as it passes this
    size_t max_head = 16 << 10;  // request line and headers together (431 beyond)
    size_t max_header_lines = 100;  // 431 beyond
    int idle_seconds = 5;       // a connection may wait this long for a request's first byte
    int request_seconds = 30;   // from a request's first byte until it is whole, head and body
    int write_seconds = 60;     // to take an answer
    int stop_seconds = 2;       // answers in hand may finish this long after a stop
    int connections_per_address = 32;  // beyond, 503 and closed (an IPv6 /64 is one address)
    // Bodies being read, all connections together (a chunked one counts as twice max_body): 503
    // beyond.
    uint64_t body_budget = 256 << 20;
    int pool_threads = 8;
    int keep_alive_requests = 100;
    // Addresses of reverse proxies whose X-Forwarded-For names the client.
    std::vector<std::string> trusted_proxies;
};

// Requests answered so far, by route and status (the front door's own refusals under "-").
struct HttpCount {
    std::string route;
    int status = 0;
    uint64_t count = 0;
};

class HttpServer {
public:
    explicit HttpServer(const HttpLimits& limits);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // A route: a regular expression matched against the whole path; name labels it in the counts.
    void Get(const std::string& pattern, const std::string& name, HttpHandler handler, RunOn where = RunOn::POOL);
    void Post(const std::string& pattern, const std::string& name, HttpHandler handler, RunOn where = RunOn::POOL);
    // Fills the body of an answer the front door gives itself (no route, a request too large or
    // unreadable, too many connections, a route that threw): response.status is set.
    void OnError(HttpHandler handler);

    // Binds; the port listened on (the kernel's pick for 0), or -1 with error set.
    int Listen(const std::string& host, int port, std::string& error);
    // Serves until Stop, then returns once every answer in hand is written or stop_seconds passed.
    void Run();
    // From any thread: closes the listening socket and every connection not being answered.
    void Stop();

    std::vector<HttpCount> Counts() const;
    size_t Connections() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
