// Talking to the score server over HTTP (score_http.h): sending a run, asking for its verdict and rank.
// Every answer is outside input: read with bounds, and any surprise becomes one line, never a crash.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// Where the player sends from.
struct ScoreAccount {
    std::string server;  // http://HOST:PORT or https://..., no trailing slash needed
    std::string name;
    std::string token;   // 64 hex digits
};

enum class Reply {
    ACCEPTED,     // the server has the run (id): pending, verified or rejected later
    PENDING,      // still waiting for its verification
    LISTED,       // verified: stage, score and rank (0 when below the table)
    REFUSED,      // the server will never list it: reason
    UNREACHABLE,  // no answer, or the server is busy: try again later (reason says why)
};

struct ServerAnswer {
    Reply reply = Reply::UNREACHABLE;
    std::string id;
    std::string reason;
    int stage = 0;
    int score = 0;
    int rank = 0;
};

// The server's answers, read from their status code and JSON body (exposed for the tests).
ServerAnswer ReadSubmitAnswer(long status, const std::string& body);
ServerAnswer ReadRunAnswer(long status, const std::string& body);
// The run's place in a GET /api/tables/STAGE answer, 0 when it is not in it.
int RankInTable(const std::string& body, const std::string& id);
// Today's seed from a GET /api/daily answer; false with reason when it holds none.
bool ReadDailyAnswer(long status, const std::string& body, uint32_t& seed, std::string& day, std::string& reason);

// Each call blocks for at most a few tens of seconds; a set `stop` ends it sooner (UNREACHABLE).
class ScoreClient {
public:
    explicit ScoreClient(const std::atomic<bool>* stop = nullptr) : stop_(stop) {}
    ServerAnswer Submit(const ScoreAccount& account, const std::string& replay_text) const;
    // The verdict on a run sent before; LISTED comes with its rank from the stage's table.
    ServerAnswer Verdict(const std::string& server, const std::string& id) const;
    // Today's seed and date (YYYY-MM-DD) from the server; false with a one-line reason.
    bool Daily(const std::string& server, uint32_t& seed, std::string& day, std::string& reason) const;

private:
    // GET (body null) or POST; false with reason when no HTTP answer came.
    bool Request(const std::string& url, const std::string* body, const ScoreAccount* account, long& status,
                 std::string& answer, std::string& reason) const;
    const std::atomic<bool>* stop_;
};

// The server address with one trailing '/' removed, and the path after it.
std::string ServerUrl(const std::string& server, const std::string& path);
