// The front door on Boost.Beast and Boost.Asio: one event-loop thread, a connection object per client
// that costs no thread while it waits, a deadline over each whole request, Beast's parser limits for
// the head and the body (chunked too), per-address connection counts, and a thread pool for routes.
#include "server/http_server.h"

#include <strings.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <unordered_map>
#include <unordered_set>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {
// A replay is never sent as a form: a form body is refused past this (as the old front door did).
constexpr size_t MAX_FORM_BODY = 8192;
const char* const FORM_TYPE = "application/x-www-form-urlencoded";
// Bytes read from the socket at a time; the parser moves body bytes out of the buffer as they come.
constexpr size_t READ_BUFFER = 64 << 10;
constexpr size_t READ_CHUNK = 16 << 10;
// After refusing a request whose body is still coming, its bytes are read and dropped for this long,
// and up to this many times the body cap, so that the client reads the refusal instead of a reset
// connection; a client that sends on past that gets the reset.
constexpr int LINGER_SECONDS = 5;
constexpr uint64_t LINGER_BODIES = 2;
constexpr uint64_t UNKNOWN_LENGTH_FACTOR = 2;
constexpr int ACCEPT_RETRY_MS = 100;  // after running out of descriptors
// Descriptors kept for the store, the verification children and page files; the rest are connections.
constexpr rlim_t RESERVED_FILES = 128;
constexpr rlim_t MAX_OPEN_FILES = 65536;
static_assert(RESERVED_FILES < MAX_OPEN_FILES, "room for connections");
const char* const OWN_ROUTE = "-";  // the label of answers no route gave
const char* const TOO_MANY = "too many connections from this address";

bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The comma-separated members of a header value, trimmed.
std::vector<std::string> ListMembers(const std::string& value) {
    std::vector<std::string> members;
    size_t start = 0;
    while (start <= value.size()) {
        const size_t comma = std::min(value.find(',', start), value.size());
        const std::string member = Trimmed(value.substr(start, comma - start));
        if (!member.empty()) members.push_back(member);
        start = comma + 1;
    }
    return members;
}

bool EtagMatches(const std::string& if_none_match, const std::string& etag) {
    for (const std::string& tag : ListMembers(if_none_match)) {
        if (tag == "*" || tag == etag || tag == "W/" + etag) return true;
    }
    return false;
}

net::ip::address Plain(const net::ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6());
    }
    return address;
}

// What a per-address cap counts: an IPv4 address, or an IPv6 /64 (what one subscriber is given).
std::string AddressKey(const net::ip::address& address) {
    const net::ip::address plain = Plain(address);
    if (plain.is_v4()) return plain.to_string();
    net::ip::address_v6::bytes_type bytes = plain.to_v6().to_bytes();
    for (size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
    return net::ip::address_v6(bytes).to_string() + "/64";
}

struct Route {
    std::string method;
    std::regex pattern;
    std::string name;
    HttpHandler handler;
    RunOn where;
};

// Errors of a request that never became whole: the client's fault (answered) or its absence (not).
bool IsMalformed(const beast::error_code& ec) {
    if (ec.category() != http::make_error_code(http::error::bad_target).category()) return false;
    return ec != http::error::end_of_stream && ec != http::error::partial_message && ec != http::error::need_more &&
           ec != http::error::need_buffer;
}
}  // namespace

struct HttpServer::Impl {
    struct Connection;

    explicit Impl(const HttpLimits& l) : limits(l), pool(static_cast<size_t>(l.pool_threads)) {}
    ~Impl() { pool.join(); }

    void Accept();
    void OnAccept(const beast::error_code& ec, tcp::socket socket);
    bool IsProxy(const net::ip::address& address) const {
        for (const net::ip::address& proxy : proxies) {
            if (proxy == address) return true;
        }
        return false;
    }
    // Holds one place of the address's cap; false when it is full.
    bool Hold(const std::string& key) {
        int& held = per_address[key];
        if (held >= limits.connections_per_address) return false;
        ++held;
        return true;
    }
    void Release(const std::string& key) {
        auto it = per_address.find(key);
        if (it != per_address.end() && --it->second <= 0) per_address.erase(it);
    }
    void Count(const std::string& route, int status) {
        std::lock_guard<std::mutex> lock(count_mutex);
        ++counts[{route, status}];
    }
    void FinishIfStopped() {
        // Not once the loop has ended: connections left in its queue end as it is destroyed.
        if (stopping && live.empty() && !ended) ioc.stop();
    }

    HttpLimits limits;
    std::vector<Route> routes;
    HttpHandler on_error;
    std::vector<net::ip::address> proxies;
    size_t max_connections = 0;
    // The loop's own state: touched only on the event loop's thread.
    std::unordered_map<std::string, int> per_address;
    std::unordered_set<Connection*> live;
    bool stopping = false;
    bool ended = false;  // the loop has returned
    uint64_t body_reserved = 0;
    std::atomic<size_t> connections{0};

    mutable std::mutex count_mutex;
    std::map<std::pair<std::string, int>, uint64_t> counts;

    // Declared after what connections touch as they end, so that it is destroyed first.
    net::io_context ioc{1};
    tcp::acceptor acceptor{ioc};
    net::steady_timer retry{ioc};
    net::steady_timer stop_timer{ioc};
    net::thread_pool pool;
};

struct HttpServer::Impl::Connection : std::enable_shared_from_this<Connection> {
    enum class State { IDLE, READING, ANSWERING };

    Connection(Impl& s, tcp::socket socket, net::ip::address peer_address, std::string peer_key)
        : server(s), stream(std::move(socket)), peer(Plain(peer_address)), held_key(std::move(peer_key)) {
        server.live.insert(this);
        ++server.connections;
    }
    ~Connection() {
        if (!held_key.empty()) server.Release(held_key);
        Unhold();
        server.live.erase(this);
        --server.connections;
        server.FinishIfStopped();
    }

    // Lets go of what the request in hand held: its client's place, its body's share of the budget.
    void Unhold() {
        if (!client_key.empty()) server.Release(client_key);
        client_key.clear();
        server.body_reserved -= reserved;
        reserved = 0;
    }

    std::string HeadTooLarge() const {
        return "the request's head is over " + std::to_string(server.limits.max_head) + " bytes or " +
               std::to_string(server.limits.max_header_lines) + " lines";
    }

    void WaitForRequest() {
        state = State::IDLE;
        if (server.stopping) return Close();
        if (buffer.size() > 0) return ReadHead();
        stream.expires_after(std::chrono::seconds(server.limits.idle_seconds));
        stream.async_read_some(buffer.prepare(READ_CHUNK),
                               [self = shared_from_this()](const beast::error_code& ec, size_t n) {
                                   if (ec) return self->Close();
                                   self->buffer.commit(n);
                                   self->ReadHead();
                               });
    }

    void ReadHead() {
        if (server.stopping) return Close();
        state = State::READING;
        parser.emplace();
        parser->header_limit(static_cast<uint32_t>(server.limits.max_head));
        parser->body_limit(server.limits.max_body);
        // One deadline for the whole request, head and body.
        stream.expires_after(std::chrono::seconds(server.limits.request_seconds));
        http::async_read_header(stream, buffer, *parser,
                                [self = shared_from_this()](const beast::error_code& ec, size_t) { self->OnHead(ec); });
    }

    void OnHead(const beast::error_code& ec) {
        if (ec == http::error::header_limit) return Refuse(431, HeadTooLarge());
        if (ec == http::error::body_limit) return Refuse(413);
        if (IsMalformed(ec)) return Refuse(400);
        if (ec) return Close();
        const auto& head = parser->get();
        if (static_cast<size_t>(std::distance(head.begin(), head.end())) > server.limits.max_header_lines) {
            return Refuse(431, HeadTooLarge());
        }
        if (SameText(std::string(head[http::field::content_type]), FORM_TYPE)) {
            if (parser->content_length() && *parser->content_length() > MAX_FORM_BODY) return Refuse(413);
            parser->body_limit(MAX_FORM_BODY);
        }
        if (!parser->is_done()) {
            // Bodies are held whole until answered: all of them together stay within the budget. A
            // body of unknown length grows its buffer by doubling, so it may take twice the cap.
            const uint64_t length =
                parser->content_length() ? *parser->content_length() : server.limits.max_body * UNKNOWN_LENGTH_FACTOR;
            if (server.body_reserved + length > server.limits.body_budget) {
                return Refuse(503, "the server is busy: send again later", HttpRequest(), false, false);
            }
            reserved = length;
            server.body_reserved += length;
        }
        if (!parser->is_done() && SameText(std::string(head[http::field::expect]), "100-continue")) {
            auto go_on = std::make_shared<http::response<http::empty_body>>(http::status::continue_, head.version());
            return http::async_write(stream, *go_on,
                                     [self = shared_from_this(), go_on](const beast::error_code& e, size_t) {
                                         if (e) return self->Close();
                                         self->ReadBody();
                                     });
        }
        ReadBody();
    }

    void ReadBody() {
        if (parser->is_done()) return Dispatch();
        http::async_read(stream, buffer, *parser, [self = shared_from_this()](const beast::error_code& ec, size_t) {
            if (ec == http::error::body_limit) return self->Refuse(413);
            if (IsMalformed(ec)) return self->Refuse(400);
            if (ec) return self->Close();
            self->Dispatch();
        });
    }

    // The request as the routes see it (the body moved out of the parser).
    HttpRequest Request(http::request<http::string_body>& message) const {
        HttpRequest request;
        request.method = std::string(message.method_string());
        const std::string target(message.target());
        request.path = target.substr(0, target.find('?'));
        for (const auto& field : message) {
            request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        }
        request.body = std::move(message.body());
        request.client = peer.to_string();
        if (server.IsProxy(peer)) request.client = ForwardedClient(request).to_string();
        return request;
    }

    // The nearest address in X-Forwarded-For that is not a trusted proxy (each proxy appends the
    // address it was reached from, so only the part the trusted proxies wrote is believed).
    net::ip::address ForwardedClient(const HttpRequest& request) const {
        std::vector<std::string> hops;
        for (const auto& [name, value] : request.headers) {
            if (!SameText(name, "X-Forwarded-For")) continue;
            for (std::string& hop : ListMembers(value)) hops.push_back(std::move(hop));
        }
        net::ip::address client = peer;
        for (auto hop = hops.rbegin(); hop != hops.rend() && server.IsProxy(client); ++hop) {
            beast::error_code ec;
            const net::ip::address address = net::ip::make_address(*hop, ec);
            if (ec) break;
            client = Plain(address);
        }
        return client;
    }

    void Dispatch() {
        state = State::ANSWERING;
        http::request<http::string_body> message = parser->release();
        HttpRequest request = Request(message);
        head_only = message.method() == http::verb::head;
        version = message.version();
        if_none_match = std::string(message[http::field::if_none_match]);
        keep_alive = message.keep_alive() && ++answered < server.limits.keep_alive_requests;
        if (server.IsProxy(peer)) {
            // Through a trusted proxy: the forwarded client's requests in hand count against its cap.
            beast::error_code ec;
            const net::ip::address client = net::ip::make_address(request.client, ec);
            const std::string key = ec ? request.client : AddressKey(client);
            if (!server.Hold(key)) return Refuse(503, TOO_MANY, std::move(request), false, false);
            client_key = key;
        }
        const std::string method = head_only ? "GET" : request.method;
        for (const Route& route : server.routes) {
            if (route.method != method) continue;
            std::smatch match;
            if (!std::regex_match(request.path, match, route.pattern)) continue;
            for (const auto& group : match) request.matches.push_back(group.str());
            route_name = route.name;
            if (route.where == RunOn::LOOP) return Send(Answer(route, request), false);
            net::post(server.pool, [self = shared_from_this(), &route, request = std::move(request),
                                    guard = net::make_work_guard(server.ioc)]() mutable {
                HttpResponse response = self->Answer(route, request);
                Impl& owner = self->server;
                net::post(owner.ioc, [self = std::move(self), response = std::move(response)]() mutable {
                    self->Send(std::move(response), false);
                });
            });
            return;
        }
        const bool known = message.method() != http::verb::unknown;
        Refuse(known ? 404 : 400, "", std::move(request), known, false);
    }

    // Runs a route; what it throws becomes a 500 in the usual shape.
    HttpResponse Answer(const Route& route, const HttpRequest& request) const {
        HttpResponse response;
        try {
            route.handler(request, response);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vandrel-scores: %s\n", e.what());
            response = HttpResponse();
            response.status = 500;
        }
        if (response.status >= 400 && response.body.empty() && server.on_error) server.on_error(request, response);
        return response;
    }

    // An answer the front door gives itself; the connection closes after it unless keep. linger:
    // the request was not read whole, and what is left of it is read and dropped for a while.
    void Refuse(int status, const std::string& reason = "", HttpRequest request = HttpRequest(), bool keep = false,
                bool linger = true) {
        state = State::ANSWERING;
        if (request.method.empty() && parser) {
            // What the head said before it failed: the error's wording may depend on it.
            for (const auto& field : parser->get()) {
                request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
            }
            version = parser->get().version();
        }
        // The part of a body read so far goes now, not after the lingering that may follow.
        parser.reset();
        if (version == 0) version = 11;
        keep_alive = keep_alive && keep;
        route_name = OWN_ROUTE;
        HttpResponse response;
        response.status = status;
        response.reason = reason;
        if (server.on_error) server.on_error(request, response);
        Send(std::move(response), linger);
    }

    void Send(HttpResponse response, bool linger) {
        if (server.stopping) keep_alive = false;
        const bool not_modified =
            response.status == 200 && !response.etag.empty() && EtagMatches(if_none_match, response.etag);
        server.Count(route_name, not_modified ? 304 : response.status);
        http::response<http::string_body> message{static_cast<http::status>(response.status), version};
        if (!response.content_type.empty()) message.set(http::field::content_type, response.content_type);
        for (const auto& [name, value] : response.headers) message.insert(name, value);
        if (!response.etag.empty()) message.set(http::field::etag, response.etag);
        message.keep_alive(keep_alive);
        if (not_modified) {
            message.result(http::status::not_modified);
            message.erase(http::field::content_type);
        } else {
            message.content_length(response.body.size());
            if (!head_only) message.body() = std::move(response.body);
        }
        auto sent = std::make_shared<http::response<http::string_body>>(std::move(message));
        stream.expires_after(std::chrono::seconds(server.stopping ? server.limits.stop_seconds
                                                                  : server.limits.write_seconds));
        http::async_write(stream, *sent, [self = shared_from_this(), sent, linger](const beast::error_code& ec, size_t) {
            self->Unhold();
            if (ec) return self->Close();
            if (linger) return self->Linger();
            if (!self->keep_alive || self->server.stopping) return self->Close();
            self->WaitForRequest();
        });
    }

    void Linger() {
        beast::error_code ec;
        stream.socket().shutdown(tcp::socket::shutdown_send, ec);
        if (ec) return Close();
        state = State::IDLE;
        buffer.clear();
        stream.expires_after(std::chrono::seconds(LINGER_SECONDS));
        Drain(server.limits.max_body * LINGER_BODIES);
    }

    void Drain(uint64_t left) {
        stream.async_read_some(buffer.prepare(READ_CHUNK),
                               [self = shared_from_this(), left](const beast::error_code& ec, size_t n) {
                                   if (ec || n >= left) return self->Close();
                                   self->buffer.clear();
                                   self->Drain(left - n);
                               });
    }

    void Close() {
        beast::error_code ec;
        stream.socket().shutdown(tcp::socket::shutdown_both, ec);
        stream.close();
    }

    // The server stops: a connection waiting for or reading a request closes now; one being answered
    // closes once its answer is written.
    void OnStop() {
        if (state != State::ANSWERING) Close();
    }

    Impl& server;
    beast::tcp_stream stream;
    beast::flat_buffer buffer{READ_BUFFER};
    std::optional<http::request_parser<http::string_body>> parser;
    const net::ip::address peer;
    std::string held_key;    // the peer's place in its address's cap; "" for a trusted proxy
    std::string client_key;  // a proxied client's place while its request is answered
    uint64_t reserved = 0;   // the request's body's share of the budget
    State state = State::IDLE;
    int answered = 0;
    // Of the request being answered.
    bool head_only = false;
    unsigned version = 11;
    bool keep_alive = false;
    std::string if_none_match;
    std::string route_name = OWN_ROUTE;
};

void HttpServer::Impl::Accept() {
    acceptor.async_accept([this](const beast::error_code& ec, tcp::socket socket) { OnAccept(ec, std::move(socket)); });
}

void HttpServer::Impl::OnAccept(const beast::error_code& ec, tcp::socket socket) {
    if (stopping) return;
    if (ec) {
        // Out of descriptors: the connection waits in the backlog until some close.
        if (ec == net::error::no_descriptors || ec == net::error::no_buffer_space) {
            retry.expires_after(std::chrono::milliseconds(ACCEPT_RETRY_MS));
            retry.async_wait([this](const beast::error_code& e) {
                if (!e) Accept();
            });
            return;
        }
        return Accept();
    }
    beast::error_code e;
    const tcp::endpoint remote = socket.remote_endpoint(e);
    if (e || live.size() >= max_connections) {
        Accept();
        return;  // the socket closes as it goes out of scope
    }
    // Each answer is written as one buffer sequence; Nagle's algorithm would hold its tail back.
    socket.set_option(tcp::no_delay(true), e);
    const net::ip::address address = Plain(remote.address());
    if (IsProxy(address)) {
        std::make_shared<Connection>(*this, std::move(socket), address, "")->WaitForRequest();
    } else {
        const std::string key = AddressKey(address);
        if (Hold(key)) {
            std::make_shared<Connection>(*this, std::move(socket), address, key)->WaitForRequest();
        } else {
            std::make_shared<Connection>(*this, std::move(socket), address, "")
                ->Refuse(503, TOO_MANY, HttpRequest(), false, false);
        }
    }
    Accept();
}

std::string HttpRequest::Header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (SameText(key, name)) return value;
    }
    return "";
}

bool HttpRequest::AcceptsEncoding(const std::string& coding) const {
    const std::string accepted = Header("Accept-Encoding");
    for (const auto& member : http::ext_list(accepted)) {
        const std::string name(member.first);
        if (!SameText(name, coding) && name != "*") continue;
        bool refused = false;
        for (const auto& param : member.second) {
            // q=0, 0.0, 0.000: not acceptable.
            const std::string q(param.second);
            if (SameText(std::string(param.first), "q") && q.find_first_not_of("0.") == std::string::npos) refused = true;
        }
        return !refused;
    }
    return false;
}

HttpServer::HttpServer(const HttpLimits& limits) : impl_(std::make_unique<Impl>(limits)) {}

HttpServer::~HttpServer() = default;

void HttpServer::Get(const std::string& pattern, const std::string& name, HttpHandler handler, RunOn where) {
    impl_->routes.push_back({"GET", std::regex(pattern), name, std::move(handler), where});
}

void HttpServer::Post(const std::string& pattern, const std::string& name, HttpHandler handler, RunOn where) {
    impl_->routes.push_back({"POST", std::regex(pattern), name, std::move(handler), where});
}

void HttpServer::OnError(HttpHandler handler) { impl_->on_error = std::move(handler); }

int HttpServer::Listen(const std::string& host, int port, std::string& error) {
    Impl& s = *impl_;
    for (const std::string& proxy : s.limits.trusted_proxies) {
        beast::error_code ec;
        const net::ip::address address = net::ip::make_address(proxy, ec);
        if (ec) {
            error = "--trust-proxy: " + proxy + " is not an IP address";
            return -1;
        }
        s.proxies.push_back(Plain(address));
    }
    // As many connections as descriptors allow, less those the rest of the server needs.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < files.rlim_max) {
        files.rlim_cur = std::min(files.rlim_max, MAX_OPEN_FILES);
        setrlimit(RLIMIT_NOFILE, &files);
        getrlimit(RLIMIT_NOFILE, &files);
    }
    s.max_connections = files.rlim_cur > RESERVED_FILES * 2 ? files.rlim_cur - RESERVED_FILES : files.rlim_cur / 2;
    beast::error_code ec;
    tcp::resolver resolver(s.ioc);
    const auto found = resolver.resolve(host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || found.empty()) {
        error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + (ec ? ec.message() : "no address");
        return -1;
    }
    const tcp::endpoint endpoint = found.begin()->endpoint();
    s.acceptor.open(endpoint.protocol(), ec);
    if (!ec) s.acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) s.acceptor.bind(endpoint, ec);
    if (!ec) s.acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message();
        return -1;
    }
    return s.acceptor.local_endpoint().port();
}

void HttpServer::Run() {
    Impl& s = *impl_;
    s.Accept();
    s.ioc.run();
    s.ended = true;
    // Routes still running on the pool finish; their answers go nowhere.
    s.pool.join();
}

void HttpServer::Stop() {
    Impl& s = *impl_;
    net::post(s.ioc, [&s] {
        if (s.stopping) return;
        s.stopping = true;
        beast::error_code ec;
        s.acceptor.close(ec);
        s.retry.cancel();
        const std::vector<Impl::Connection*> open(s.live.begin(), s.live.end());
        for (Impl::Connection* connection : open) connection->OnStop();
        // Answers in hand get stop_seconds; then the loop ends whatever is left.
        s.stop_timer.expires_after(std::chrono::seconds(s.limits.stop_seconds + 1));
        s.stop_timer.async_wait([&s](const beast::error_code& e) {
            if (!e) s.ioc.stop();
        });
        s.FinishIfStopped();
    });
}

std::vector<HttpCount> HttpServer::Counts() const {
    std::lock_guard<std::mutex> lock(impl_->count_mutex);
    std::vector<HttpCount> counts;
    for (const auto& [key, count] : impl_->counts) counts.push_back({key.first, key.second, count});
    return counts;
}

size_t HttpServer::Connections() const { return impl_->connections; }
