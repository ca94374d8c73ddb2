// Routes of the HTTP interface. Every answer is JSON written by nlohmann::json (or the HTML page);
// every refusal is {"status": "rejected", "reason": ONE LINE}.
#include "server/http_api.h"

#include <ctime>

#include <nlohmann/json.hpp>

#include "world/stage_table.h"
#include "run/records/replay.h"
#include "run/records/run_replay.h"
#include "server/daily.h"
#include "server/html_page.h"
#include "server/name_claim.h"
#include "server/play.h"
#include "server/players.h"
#include "server/tables_cache.h"

namespace {
// Run ids: a run is its play (the first 128 bits of its SHA-256), so two files of one play are one
// run. Runs kept before that have the first 128 bits of their file's SHA-256: ids of the same shape.
constexpr size_t RUN_ID_BYTES = PLAY_ID_BYTES;
// A player's page lists this many of their runs, best first.
constexpr int PLAYER_RUNS_LENGTH = 100;

// The content type of every JSON answer, refusals included.
const char* const JSON = "application/json";

bool IsRunId(const std::string& id) {
    // Exactly twice RUN_ID_BYTES characters of lowercase hex: an uppercase or odd-length id is
    // refused before the store is asked.
    if (id.size() != RUN_ID_BYTES * 2) return false;
    for (char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// The default is the server's written time, the one ParseTime reads back; the daily route passes
// "%Y-%m-%d" for the UTC day alone.
std::string Now(const char* format = "%Y-%m-%dT%H:%M:%SZ") {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, format, &tm);
    return text;
}

void Reject(HttpResponse& res, int status, const std::string& reason) {
    res.status = status;
    res.SetContent(nlohmann::json({{"status", "rejected"}, {"reason", reason}}).dump(), JSON);
}

nlohmann::json RunJson(const StoredRun& run) {
    nlohmann::json j = {{"id", run.id}, {"status", run.status}, {"player", run.player}, {"date", run.date}};
    // Fields only a verified run has are null otherwise, so every status answers with the same
    // keys; reason is non-null only for a rejected run.
    j["reason"] = run.status == "rejected" ? nlohmann::json(run.reason) : nlohmann::json(nullptr);
    if (run.status == "verified") {
        j["stage"] = run.stage;
        j["score"] = run.score;
        j["result"] = run.result;
        j["passes"] = run.passes;
        j["game"] = run.game;
        j["math"] = run.math;
    } else {
        for (const char* field : {"stage", "score", "result", "passes", "game", "math"}) j[field] = nullptr;
    }
    return j;
}

// with_stage is false for a stage's own table, whose stage is in the route.
nlohmann::json TableJson(const std::vector<TableEntry>& entries, bool with_stage) {
    nlohmann::json list = nlohmann::json::array();
    for (const TableEntry& e : entries) {
        nlohmann::json j = {{"rank", e.rank}, {"player", e.player}, {"score", e.score},
                            {"run", e.run},   {"date", e.date},     {"game", e.game}};
        if (with_stage) j["stage"] = e.stage;
        list.push_back(j);
    }
    return {{"entries", list}};
}

// What the tables' routes answer, as the cache keeps them: each stage's table, then the page.
std::vector<std::string> TablesAnswersOf(Store& store, const std::string& day, bool with_page) {
    // Bodies 0 to STAGE_COUNT - 1 are the stages' JSON tables and body STAGE_COUNT the HTML page,
    // which PAGE_ANSWER indexes; the page is built from the same table reads, so the JSON and HTML
    // of one fill agree.
    std::vector<std::string> bodies;
    std::vector<std::vector<TableEntry>> tables;
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        tables.push_back(store.StageTable(stage, TABLE_LENGTH));
        bodies.push_back(TableJson(tables.back(), false).dump());
    }
    bodies.push_back(TablesPage(tables, day, store.DailyTable(day, TABLE_LENGTH), with_page));
    return bodies;
}
constexpr int PAGE_ANSWER = STAGE_COUNT;

void FromCache(HttpResponse& res, const TablesAnswers& answers, int which, const char* type) {
    // bodies.at throws on an index out of range instead of reading past the end.
    res.SetContent(answers.bodies.at(which), type);
    res.etag = answers.etag;
    // no-cache lets a client keep a copy but makes it revalidate before each reuse.
    res.headers.emplace_back("Cache-Control", "no-cache");
}

// What the server can refuse at once, from the file's first lines; the rest is the child's.
std::string QuickCheck(const std::string& body, Replay& replay) {
    // Checks run in order: parse, then run rather than session format, then a format new enough to
    // rebuild its start, then not practice; "" means the replay passed and is filled for PlayId.
    std::string error;
    if (!ParseReplay(body, replay, error)) return "not a run replay: " + error;
    if (!IsRunReplayFormat(replay.format)) {
        return "a whole session (replay format " + std::to_string(replay.format) + "), not a run";
    }
    if (replay.format < SESSION_RUN_REPLAY_FORMAT) {
        return "replay format " + std::to_string(replay.format) + " has no session to rebuild its start from (format " +
               std::to_string(SESSION_RUN_REPLAY_FORMAT) + " needed)";
    }
    if (replay.run.practice) return "a practice run is never listed";
    return "";
}

void Submit(const HttpRequest& req, HttpResponse& res, StorePool& pool, const ServerConfig& config) {
    StorePool::Lease store = pool.Borrow();
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // The window starts at the minute's boundary: at now = 125 the count is kept under 120, so it
    // restarts each whole minute rather than sliding. This check comes before the body or any
    // header is looked at.
    if (store->CountRequest(req.client, now - now % RATE_WINDOW_SECONDS) > config.submissions_per_minute) {
        return Reject(res, 429, "more than " + std::to_string(config.submissions_per_minute) +
                                    " submissions a minute from this address");
    }
    if (req.body.size() > config.max_body) {
        return Reject(res, 413, "the file is larger than " + std::to_string(config.max_body) + " bytes");
    }
    const std::string name = req.Header("Vandrel-Player");
    const std::string token = req.Header("Vandrel-Token");
    if (!IsPlayerName(name)) {
        return Reject(res, 400, "Vandrel-Player must be 1 to " + std::to_string(MAX_PLAYER_NAME) +
                                    " letters, digits, '_', '-' or '.'");
    }
    if (!IsToken(token)) return Reject(res, 400, "Vandrel-Token must be 64 hex digits (256 bits)");
    const std::string old_token = req.Header("Vandrel-Old-Token");
    // The old token is optional; when sent it must have a token's shape too, and goes to CheckName
    // with the others.
    if (!old_token.empty() && !IsToken(old_token)) {
        return Reject(res, 400, "Vandrel-Old-Token must be 64 hex digits (256 bits)");
    }
    Replay replay;
    const std::string why = QuickCheck(req.body, replay);
    // Only a replay that passes QuickCheck reaches the name claim, so a file refused here never
    // claims a name.
    if (!why.empty()) return Reject(res, 422, why);
    std::string shown;
    switch (CheckName(*store, name, token, old_token, Now(), shown)) {
    case NameCheck::OURS:
        break;
    case NameCheck::TAKEN:
        return Reject(res, 403, "the name " + shown + " belongs to another token");
    case NameCheck::NO_MEMORY:
        return Reject(res, 503, "the server is out of memory");
    }
    // The id comes from the play, not the bytes, so another file of the same play lands on the
    // same run; the received time is in the form BoardDay parses.
    const RunSubmission submission = {PlayId(replay), NameKey(name), req.body, req.client, Now()};
    const AddedRun added = store->AddRun(submission, config.submit_limits);
    if (added.outcome == AddOutcome::REFUSED) return Reject(res, 429, added.reason);
    // A play kept (pending or verified; a refused one is queued again) is whoever sent it first's.
    if (added.outcome == AddOutcome::KEPT && NameKey(added.run.player) != submission.name_key) {
        res.status = 409;
        res.SetContent(nlohmann::json({{"status", "rejected"},
                                       {"reason", "this run was sent first by " + added.run.player},
                                       {"id", added.run.id},
                                       {"player", added.run.player}})
                           .dump(),
                       JSON);
        return;
    }
    // 202 whether the run was just queued or already known; the status field tells which, and
    // /api/runs/ID reads it later.
    res.status = 202;
    res.SetContent(nlohmann::json({{"id", added.run.id}, {"status", added.run.status}}).dump(), JSON);
}

// A player's page: their verified runs, best first; null when the name is nobody's.
std::optional<std::pair<std::string, std::vector<TableEntry>>> PlayerRuns(Store& store, const std::string& name) {
    // A segment that is no valid name is "no such player" without a store query.
    if (!IsPlayerName(name)) return std::nullopt;
    const std::string key = NameKey(name);
    std::optional<Player> player = store.FindPlayer(key);
    if (!player) return std::nullopt;
    // The stored spelling of the name is returned, not the one in the path.
    return std::make_pair(player->name, store.PlayerRuns(key, PLAYER_RUNS_LENGTH));
}
}  // namespace

void AddRoutes(HttpServer& server, StorePool& pool, const ServerConfig& config) {
    // One cache backs both / and /api/tables/STAGE and fills itself through TablesAnswersOf; the
    // routes hold the shared_ptr by value, so it lives as long as they do. with_page is fixed at
    // start from whether a page folder is set.
    auto tables = std::make_shared<TablesCache>(pool, [with_page = !config.page.empty()](Store& store, const std::string& day) {
        return TablesAnswersOf(store, day, with_page);
    });
    // Routes capture pool and config by reference: both must outlive the server.
    server.Post("/api/runs", "/api/runs", [&](const HttpRequest& req, HttpResponse& res) { Submit(req, res, pool, config); });
    server.Get(R"(/api/runs/([^/]+))", "/api/runs/ID", [&](const HttpRequest& req, HttpResponse& res) {
        const std::string id = req.matches[1];
        // An id of the wrong shape gets the same 404 as an unknown one.
        if (!IsRunId(id)) return Reject(res, 404, "no such run");
        std::optional<StoredRun> run = pool.Borrow()->GetRun(id);
        if (!run) return Reject(res, 404, "no such run");
        res.SetContent(RunJson(*run).dump(), JSON);
    });
    server.Get(R"(/runs/([^/]+)\.vreplay)", "/runs/ID.vreplay", [&](const HttpRequest& req, HttpResponse& res) {
        const std::string id = req.matches[1];
        std::optional<std::string> body;
        if (IsRunId(id)) body = pool.Borrow()->GetReplay(id);
        if (!body) return Reject(res, 404, "no such run");
        res.SetContent(*body, "application/x-vandrel-replay");
    });
    server.Get(R"(/api/tables/([^/]+))", "/api/tables/STAGE", [&, tables](const HttpRequest& req, HttpResponse& res) {
        const std::string stage = req.matches[1];
        // The length test refuses "07" and "-1"; the one digit minus '0' is the body's index,
        // which assumes STAGE_COUNT is at most ten.
        if (stage.size() != 1 || stage[0] < '0' || stage[0] >= '0' + STAGE_COUNT) {
            return Reject(res, 404, "stages are 0 to " + std::to_string(STAGE_COUNT - 1));
        }
        FromCache(res, *tables->Get(), stage[0] - '0', JSON);
    });
    server.Get(
        "/api/daily", "/api/daily",
        [&](const HttpRequest&, HttpResponse& res) {
            // Today's UTC date has always begun, so no DayHasBegun check is needed; grace_seconds
            // tells the client how long after midnight a run with this seed still counts. Marked
            // RunOn::LOOP, the route reads only the clock and the secret, never the store.
            const std::string day = Now("%Y-%m-%d");
            res.SetContent(nlohmann::json({{"date", day},
                                           {"seed", DailySeed(day, config.daily_secret)},
                                           {"grace_seconds", DAILY_GRACE_SECONDS}})
                               .dump(),
                           JSON);
        },
        RunOn::LOOP);
    server.Get(R"(/api/daily/([^/]+))", "/api/daily/DAY", [&](const HttpRequest& req, HttpResponse& res) {
        const std::string day = req.matches[1];
        if (!IsDay(day)) return Reject(res, 404, "a day is written 2026-12-14");
        // A day's seed is told from its first second on, never before.
        if (!DayHasBegun(day, static_cast<int64_t>(std::time(nullptr)))) {
            return Reject(res, 404, "the daily board of " + day + " has not begun");
        }
        // For a day that has begun, past days included, the answer carries its board and its seed.
        nlohmann::json j = TableJson(pool.Borrow()->DailyTable(day, TABLE_LENGTH), true);
        j["date"] = day;
        j["seed"] = DailySeed(day, config.daily_secret);
        res.SetContent(j.dump(), JSON);
    });
    server.Get(R"(/api/players/([^/]+))", "/api/players/NAME", [&](const HttpRequest& req, HttpResponse& res) {
        // matches[1] is the raw path segment; PlayerRuns checks its shape.
        const auto found = PlayerRuns(*pool.Borrow(), req.matches[1]);
        if (!found) return Reject(res, 404, "no such player");
        nlohmann::json table = TableJson(found->second, true);
        nlohmann::json j;
        j["player"] = found->first;
        // The entries move under "runs" beside the stored name, each with its stage.
        j["runs"] = std::move(table["entries"]);
        res.SetContent(j.dump(), JSON);
    });
    server.Get(R"(/players/([^/]+))", "/players/NAME", [&](const HttpRequest& req, HttpResponse& res) {
        const auto found = PlayerRuns(*pool.Borrow(), req.matches[1]);
        if (!found) return Reject(res, 404, "no such player");
        res.SetContent(PlayerPage(found->first, found->second, !config.page.empty()), "text/html; charset=utf-8");
    });
    server.Get("/", "/", [tables](const HttpRequest&, HttpResponse& res) {
        FromCache(res, *tables->Get(), PAGE_ANSWER, "text/html; charset=utf-8");
    });
    // Answers the front door gives itself (no route, a request too large or unreadable, too many
    // connections, a route that failed) in the same shape.
    server.OnError([&config](const HttpRequest& req, HttpResponse& res) {
        // The front door's own reason is kept except for 404, 500 and 413, which get fixed texts;
        // an empty reason becomes "bad request".
        std::string why = res.reason.empty() ? "bad request" : res.reason;
        if (res.status == 404) why = "no such page";
        if (res.status == 500) why = "the server failed";
        if (res.status == 413) {
            // Form bodies are capped far below the file cap: a replay is not a form.
            why = req.Header("Content-Type") == "application/x-www-form-urlencoded"
                      ? "send the file as application/x-vandrel-replay, not as a form"
                      : "the file is larger than " + std::to_string(config.max_body) + " bytes";
        }
        // The status stays as the front door set it; only the body is rewritten in the refusal
        // shape.
        Reject(res, res.status, why);
    });
}
