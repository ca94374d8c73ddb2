// The score server's HTTP interface from the game's side: the calls and the reading of their
// answers (nlohmann::json); the transfers themselves are score_http's.
#include "run/online/score_client.h"

#include "run/online/score_http.h"

#include <nlohmann/json.hpp>

namespace {
constexpr size_t MAX_REASON = 200;
constexpr size_t RUN_ID_LENGTH = 32;

// Text from the server shown to the player: one line, printable, cut short.
std::string OneLine(const std::string& text) {
    std::string line = text.substr(0, MAX_REASON);
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    return line.empty() ? "no reason given" : line;
}

bool IsRunId(const std::string& id) {
    if (id.size() != RUN_ID_LENGTH) return false;
    for (char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

ServerAnswer Unreachable(const std::string& reason) {
    ServerAnswer answer;
    answer.reply = Reply::UNREACHABLE;
    answer.reason = reason;
    return answer;
}

ServerAnswer Refused(const std::string& reason) {
    ServerAnswer answer;
    answer.reply = Reply::REFUSED;
    answer.reason = OneLine(reason);
    return answer;
}

// Answers are flat: an object, at most a list in it (a table's entries) and objects in that list.
constexpr int MAX_ANSWER_DEPTH = 3;

// Reads a body through without keeping it and fails as soon as it nests deeper than an answer does:
// a value nested thousands deep would take the stack of every recursive walk over it (a copy, a
// comparison), wherever the game is when the answer comes.
class FlatAnswer : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return ++depth_ <= MAX_ANSWER_DEPTH; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return --depth_ >= 0; }
    bool start_array(std::size_t) override { return ++depth_ <= MAX_ANSWER_DEPTH; }
    bool end_array() override { return --depth_ >= 0; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    int depth_ = 0;
};

// A JSON object no deeper than an answer, or a null value when the body is not one.
nlohmann::json Object(const std::string& body) {
    FlatAnswer flat;
    if (!nlohmann::json::sax_parse(body, &flat)) return nlohmann::json();
    nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (!j.is_object()) return nlohmann::json();
    return j;
}

std::string Text(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}

bool Int(const nlohmann::json& j, const char* key, int low, int high, int& value) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    const int64_t n = it->get<int64_t>();
    if (n < low || n > high) return false;
    value = static_cast<int>(n);
    return true;
}

// A refusal answered with its reason, or the reason a non-JSON answer gives.
std::string ReasonOf(long status, const nlohmann::json& j) {
    const std::string reason = j.is_object() ? Text(j, "reason") : "";
    return reason.empty() ? "the server answered " + std::to_string(status) : reason;
}
}  // namespace

std::string ServerUrl(const std::string& server, const std::string& path) {
    std::string url = server;
    if (!url.empty() && url.back() == '/') url.pop_back();
    return url + path;
}

ServerAnswer ReadSubmitAnswer(long status, const std::string& body) {
    const nlohmann::json j = Object(body);
    // Busy, rate-limited or broken: the same file may be sent again later.
    if (status == 429 || status >= 500) return Unreachable(OneLine(ReasonOf(status, j)));
    if (status == 202 || status == 200) {
        const std::string id = j.is_object() ? Text(j, "id") : "";
        if (!IsRunId(id)) return Unreachable("the server's answer has no run id");
        ServerAnswer answer;
        answer.reply = Reply::ACCEPTED;
        answer.id = id;
        return answer;
    }
    if (status >= 400 && status < 500) return Refused(ReasonOf(status, j));
    return Unreachable("the server answered " + std::to_string(status));
}

ServerAnswer ReadRunAnswer(long status, const std::string& body) {
    const nlohmann::json j = Object(body);
    if (status == 404) return Refused("the server no longer has this run");
    if (status != 200 || !j.is_object()) return Unreachable("the server answered " + std::to_string(status));
    const std::string state = Text(j, "status");
    if (state == "pending") {
        ServerAnswer answer;
        answer.reply = Reply::PENDING;
        return answer;
    }
    if (state == "rejected") return Refused(ReasonOf(status, j));
    ServerAnswer answer;
    if (state != "verified" || !Int(j, "stage", 0, 99, answer.stage) || !Int(j, "score", 0, 2000000000, answer.score)) {
        return Unreachable("the server's answer about the run cannot be read");
    }
    answer.reply = Reply::LISTED;
    return answer;
}

int RankInTable(const std::string& body, const std::string& id) {
    const nlohmann::json j = Object(body);
    if (!j.is_object()) return 0;
    auto entries = j.find("entries");
    if (entries == j.end() || !entries->is_array()) return 0;
    for (const nlohmann::json& entry : *entries) {
        int rank = 0;
        if (entry.is_object() && Text(entry, "run") == id && Int(entry, "rank", 1, 1000000, rank)) return rank;
    }
    return 0;
}

bool ReadDailyAnswer(long status, const std::string& body, uint32_t& seed, std::string& day, std::string& reason) {
    const nlohmann::json j = Object(body);
    if (status != 200 || !j.is_object()) {
        reason = "the server answered " + std::to_string(status);
        return false;
    }
    auto value = j.find("seed");
    const std::string date = Text(j, "date");
    const bool is_day = date.size() == 10 && date[4] == '-' && date[7] == '-' &&
                        date.find_first_not_of("0123456789-") == std::string::npos;
    if (value == j.end() || !value->is_number_unsigned() || value->get<uint64_t>() > UINT32_MAX || !is_day) {
        reason = "the server's answer holds no seed and date";
        return false;
    }
    seed = static_cast<uint32_t>(value->get<uint64_t>());
    day = date;
    return true;
}

bool ScoreClient::Request(const std::string& url, const std::string* body, const ScoreAccount* account, long& status,
                          std::string& answer, std::string& reason) const {
    HttpCall call;
    call.url = url;
    call.body = body;
    if (account != nullptr) {
        call.headers = {{"Content-Type", "application/x-vandrel-replay"},
                        {"Vandrel-Player", account->name},
                        {"Vandrel-Token", account->token}};
    }
    call.stop = stop_;
    if (HttpExchange(call, status, answer, reason)) return true;
    reason = OneLine(reason);
    return false;
}

ServerAnswer ScoreClient::Submit(const ScoreAccount& account, const std::string& replay_text) const {
    long status = 0;
    std::string body, reason;
    if (!Request(ServerUrl(account.server, "/api/runs"), &replay_text, &account, status, body, reason)) {
        return Unreachable(reason);
    }
    return ReadSubmitAnswer(status, body);
}

bool ScoreClient::Daily(const std::string& server, uint32_t& seed, std::string& day, std::string& reason) const {
    long status = 0;
    std::string body;
    if (!Request(ServerUrl(server, "/api/daily"), nullptr, nullptr, status, body, reason)) return false;
    return ReadDailyAnswer(status, body, seed, day, reason);
}

ServerAnswer ScoreClient::Verdict(const std::string& server, const std::string& id) const {
    long status = 0;
    std::string body, reason;
    if (!IsRunId(id)) return Refused("not a run id");
    if (!Request(ServerUrl(server, "/api/runs/" + id), nullptr, nullptr, status, body, reason)) return Unreachable(reason);
    ServerAnswer answer = ReadRunAnswer(status, body);
    if (answer.reply != Reply::LISTED) return answer;
    answer.id = id;
    // The rank is the table's; a run below it is listed without one.
    if (Request(ServerUrl(server, "/api/tables/" + std::to_string(answer.stage)), nullptr, nullptr, status, body,
                reason) &&
        status == 200) {
        answer.rank = RankInTable(body, id);
    }
    return answer;
}
