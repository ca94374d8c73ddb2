// The score server's answers read by the game: hostile or broken bodies give one reason, never a crash.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "run/online/online_token.h"
#include "run/online/outbox.h"
#include "run/online/score_client.h"
#include "temp_dir.h"

namespace {
const std::string ID = "0123456789abcdef0123456789abcdef";

#if VANDREL_ONLINE
TEST(ScoreClient, SubmitAnswersAreReadWithBounds) {
    struct Case {
        long status;
        std::string body;
        Reply reply;
        const char* part;  // of the id or reason
    } cases[] = {
        {202, "{\"id\": \"" + ID + "\", \"status\": \"pending\"}", Reply::ACCEPTED, "0123"},
        {202, "{\"id\": \"../../etc/passwd\"}", Reply::UNREACHABLE, "no run id"},
        {202, "{\"id\": 12}", Reply::UNREACHABLE, "no run id"},
        {202, "[1, 2", Reply::UNREACHABLE, "no run id"},
        {422, "{\"status\": \"rejected\", \"reason\": \"a practice run\\nsecond line\"}", Reply::REFUSED,
         "a practice run second line"},
        {403, "<html>nope</html>", Reply::REFUSED, "the server answered 403"},
        {400, "{\"reason\": \"" + std::string(5000, 'x') + "\"}", Reply::REFUSED, "xxxx"},
        {429, "{\"reason\": \"slow down\"}", Reply::UNREACHABLE, "slow down"},
        {503, "", Reply::UNREACHABLE, "503"},
        {301, "", Reply::UNREACHABLE, "301"},
    };
    for (const Case& c : cases) {
        const ServerAnswer answer = ReadSubmitAnswer(c.status, c.body);
        EXPECT_EQ(answer.reply, c.reply) << c.body.substr(0, 60);
        const std::string& said = c.reply == Reply::ACCEPTED ? answer.id : answer.reason;
        EXPECT_NE(said.find(c.part), std::string::npos) << said;
        EXPECT_LE(answer.reason.size(), 200u);
        EXPECT_EQ(answer.reason.find('\n'), std::string::npos);
    }
}

TEST(ScoreClient, RunAnswersAndRanks) {
    EXPECT_EQ(ReadRunAnswer(200, "{\"status\": \"pending\"}").reply, Reply::PENDING);
    const ServerAnswer listed = ReadRunAnswer(200, "{\"status\": \"verified\", \"stage\": 3, \"score\": 1200}");
    EXPECT_EQ(listed.reply, Reply::LISTED);
    EXPECT_EQ(listed.stage, 3);
    EXPECT_EQ(listed.score, 1200);
    // A verified run whose numbers are out of range or missing is no verdict: asked again later.
    for (const char* body : {"{\"status\": \"verified\", \"stage\": -1, \"score\": 5}",
                             "{\"status\": \"verified\", \"stage\": 1, \"score\": 1e300}",
                             "{\"status\": \"verified\", \"stage\": 1}", "{\"status\": \"maybe\"}", "null"}) {
        EXPECT_EQ(ReadRunAnswer(200, body).reply, Reply::UNREACHABLE) << body;
    }
    const ServerAnswer refused = ReadRunAnswer(200, "{\"status\": \"rejected\", \"reason\": \"replay desync at pass 9\"}");
    EXPECT_EQ(refused.reply, Reply::REFUSED);
    EXPECT_EQ(refused.reason, "replay desync at pass 9");
    EXPECT_EQ(ReadRunAnswer(404, "").reply, Reply::REFUSED);

    const std::string table = "{\"entries\": [{\"rank\": 1, \"run\": \"aa\"}, {\"rank\": \"2\", \"run\": \"" + ID +
                              "\"}, {\"rank\": 3, \"run\": \"" + ID + "\"}]}";
    EXPECT_EQ(RankInTable(table, ID), 3);  // a rank that is not a number is skipped
    EXPECT_EQ(RankInTable("{\"entries\": {}}", ID), 0);
    EXPECT_EQ(RankInTable("garbage", ID), 0);
}

// A server can send anything: an answer nested far deeper than any real one (a stack's worth of
// recursion for whoever walks it) is unreadable, for every reader, and the flat answers still read.
TEST(ScoreClient, DeeplyNestedAnswersAreUnreadable) {
    const int deep = 170000;
    std::string objects, arrays;
    for (int i = 0; i < deep; ++i) objects += "{\"a\":";
    objects += "1" + std::string(deep, '}');
    arrays = "{\"entries\": " + std::string(deep, '[') + std::string(deep, ']') + "}";
    const std::string unclosed = std::string(200000, '[');
    const std::string four_deep = "{\"id\": \"" + ID + "\", \"x\": [[{}]]}";
    for (const std::string& body : {objects, arrays, unclosed, four_deep}) {
        EXPECT_EQ(ReadSubmitAnswer(202, body).reply, Reply::UNREACHABLE) << body.substr(0, 40);
        EXPECT_EQ(ReadSubmitAnswer(400, body).reason, "the server answered 400");
        EXPECT_EQ(ReadRunAnswer(200, body).reply, Reply::UNREACHABLE);
        EXPECT_EQ(RankInTable(body, ID), 0);
        uint32_t seed = 0;
        std::string day, reason;
        EXPECT_FALSE(ReadDailyAnswer(200, body, seed, day, reason));
    }
    // As deep as a table goes: an object, its list of entries, each entry an object.
    EXPECT_EQ(RankInTable("{\"entries\": [{\"rank\": 4, \"run\": \"" + ID + "\"}]}", ID), 4);
    EXPECT_EQ(ReadSubmitAnswer(202, "{\"id\": \"" + ID + "\", \"x\": [{}]}").reply, Reply::ACCEPTED);
}

TEST(ScoreClient, DailyAnswers) {
    uint32_t seed = 0;
    std::string day, reason;
    EXPECT_TRUE(ReadDailyAnswer(200, "{\"date\": \"2026-12-14\", \"seed\": 4294967295}", seed, day, reason));
    EXPECT_EQ(seed, 4294967295u);
    EXPECT_EQ(day, "2026-12-14");
    for (const char* body : {"{\"date\": \"2026-12-14\", \"seed\": 4294967296}", "{\"date\": \"2026-12-14\", \"seed\": -1}",
                             "{\"date\": \"2026-12-14\", \"seed\": \"7\"}", "{\"date\": \"<b>\", \"seed\": 7}",
                             "{\"seed\": 7}", "[]", ""}) {
        EXPECT_FALSE(ReadDailyAnswer(200, body, seed, day, reason)) << body;
        EXPECT_EQ(seed, 4294967295u) << body;
    }
    EXPECT_FALSE(ReadDailyAnswer(500, "{\"date\": \"2026-12-14\", \"seed\": 1}", seed, day, reason));
    EXPECT_NE(reason.find("500"), std::string::npos);
}

#endif

TEST(Outbox, StatesRoundTripAndBadFilesAreSkipped) {
    TempDir dir;
    OutboxEntry entry;
    entry.name = "20261214-010203-004_stage2_score50.vreplay";
    entry.state = "REFUSED: replay desync at pass 9";
    entry.server = "http://127.0.0.1:8080";
    entry.stage = 2;
    entry.score = 50;
    ASSERT_TRUE(WriteOutboxState(dir.path(), entry));
    dir.Write("b.vreplay.state", "state LISTED #1\nserver x\nstage 1\n");  // no score: skipped
    dir.Write("c.vreplay.state", "state QUEUED\nwho knows\n");
    dir.Write("d.vreplay", "a copy whose state was never written");
    const std::vector<OutboxEntry> listed = ListOutbox(dir.path());
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].name, entry.name);
    EXPECT_EQ(listed[0].state, entry.state);
    EXPECT_EQ(listed[0].server, entry.server);
    EXPECT_EQ(listed[0].stage, 2);
    EXPECT_EQ(listed[0].score, 50);
    EXPECT_EQ(listed[1].name, "d.vreplay");
    EXPECT_EQ(listed[1].state, "");
    EXPECT_TRUE(IsWaiting("SENT " + ID));
    EXPECT_EQ(SentId("SENT " + ID), ID);
    EXPECT_FALSE(IsWaiting("LISTED #1"));
    EXPECT_EQ(OutboxBesideReplays("/home/a/.local/share/vandrel/replays"), "/home/a/.local/share/vandrel/outbox");
    EXPECT_EQ(OutboxBesideReplays("replays"), "outbox");
}

#if VANDREL_ONLINE
TEST(OnlineToken, MadeOnceKeptPrivateAndNeverOverwritten) {
    TempDir dir;
    std::string first, second, error;
    ASSERT_TRUE(LoadOrMakeToken(dir.File(TOKEN_FILE), first, error)) << error;
    EXPECT_EQ(first.size(), TOKEN_BYTES * 2);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(dir.File(TOKEN_FILE).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_TRUE(LoadOrMakeToken(dir.File(TOKEN_FILE), second, error));
    EXPECT_EQ(second, first);
    TempDir other;
    ASSERT_TRUE(LoadOrMakeToken(other.File(TOKEN_FILE), second, error));
    EXPECT_NE(second, first);

    dir.Write(TOKEN_FILE, "not a token\n");
    EXPECT_FALSE(LoadOrMakeToken(dir.File(TOKEN_FILE), second, error));
    EXPECT_NE(error.find("does not hold a token"), std::string::npos) << error;
    EXPECT_EQ(dir.Read(TOKEN_FILE), "not a token\n");
}
#endif
}  // namespace
