// The score server's answers read by the game: hostile or broken bodies give one reason, never a crash.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "run/online/online_crypto.h"
#include "run/online/online_token.h"
#include "run/online/outbox.h"
#include "run/online/score_client.h"
#include "temp_dir.h"

namespace {
// A well-formed run id, used wherever an answer must carry a valid one.
const std::string ID = "0123456789abcdef0123456789abcdef";

#if VANDREL_ONLINE
// Whatever the status and body, the reason stays at most 200 characters with no newline. The
// case's part must appear in the id of an accepted answer, and in the reason otherwise.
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
        {409, "{\"status\": \"rejected\", \"reason\": \"this run was sent first by ace\", \"id\": \"" + ID + "\"}",
         Reply::REFUSED, "this run was sent first by ace"},
        {403, "<html>nope</html>", Reply::REFUSED, "the server answered 403"},
        {400, "{\"reason\": \"" + std::string(5000, 'x') + "\"}", Reply::REFUSED, "xxxx"},
        {429, "{\"reason\": \"slow down\"}", Reply::UNREACHABLE, "slow down"},
        {503, "", Reply::UNREACHABLE, "503"},
        {301, "", Reply::UNREACHABLE, "301"},
    };
    // The table shows how status maps to reply. 202 with no usable id counts as unreachable. 4xx
    // answers other than 429 refuse. 429, 5xx and 301 are unreachable. When the body gives no
    // reason, the reason carries the status number.
    for (const Case& c : cases) {
        const ServerAnswer answer = ReadSubmitAnswer(c.status, c.body);
        EXPECT_EQ(answer.reply, c.reply) << c.body.substr(0, 60);
        const std::string& said = c.reply == Reply::ACCEPTED ? answer.id : answer.reason;
        EXPECT_NE(said.find(c.part), std::string::npos) << said;
        // The 5000-character reason still reads, as a refusal cut to the limit, so an overlong
        // field is shortened, not rejected.
        EXPECT_LE(answer.reason.size(), 200u);
        EXPECT_EQ(answer.reason.find('\n'), std::string::npos);
    }
}

TEST(ScoreClient, RunAnswersAndRanks) {
    EXPECT_EQ(ReadRunAnswer(200, "{\"status\": \"pending\"}", "ace").reply, Reply::PENDING);
    // A verified answer carries its stage and score into the ServerAnswer.
    const ServerAnswer listed = ReadRunAnswer(200, "{\"status\": \"verified\", \"stage\": 3, \"score\": 1200}", "ace");
    EXPECT_EQ(listed.reply, Reply::LISTED);
    EXPECT_EQ(listed.stage, 3);
    EXPECT_EQ(listed.score, 1200);
    // A verified run whose numbers are out of range or missing is no verdict: asked again later.
    for (const char* body : {"{\"status\": \"verified\", \"stage\": -1, \"score\": 5}",
                             "{\"status\": \"verified\", \"stage\": 1, \"score\": 1e300}",
                             "{\"status\": \"verified\", \"stage\": 1}", "{\"status\": \"maybe\"}", "null"}) {
        // The bodies are a negative stage, a score too large for any integer, a missing score, an
        // unknown status and a body that is not an object.
        EXPECT_EQ(ReadRunAnswer(200, body, "ace").reply, Reply::UNREACHABLE) << body;
    }
    const ServerAnswer refused =
        ReadRunAnswer(200, "{\"status\": \"rejected\", \"reason\": \"replay desync at pass 9\"}", "ace");
    EXPECT_EQ(refused.reply, Reply::REFUSED);
    EXPECT_EQ(refused.reason, "replay desync at pass 9");
    // A 404 with an empty body is a refusal, not a case for asking again.
    EXPECT_EQ(ReadRunAnswer(404, "", "ace").reply, Reply::REFUSED);
    // A verified run is the player's only under their name (in any case of its letters): one listed
    // for someone else was theirs first, whatever the server said when it was sent.
    const std::string verified = "{\"status\": \"verified\", \"stage\": 3, \"score\": 1200, \"player\": ";
    EXPECT_EQ(ReadRunAnswer(200, verified + "\"ACE\"}", "ace").reply, Reply::LISTED);
    // The other player's name appears in the reason, with its newline turned into a space as in
    // submit reasons.
    const ServerAnswer theirs = ReadRunAnswer(200, verified + "\"rival\\n<b>\"}", "ace");
    EXPECT_EQ(theirs.reply, Reply::REFUSED);
    EXPECT_EQ(theirs.reason, "this run was sent first by rival <b>");
    EXPECT_EQ(ReadRunAnswer(200, verified + "\"rival\"}", "").reply, Reply::LISTED);  // a state of older games

    // The first entry with the id has the string rank "2", so the 3 expected below must come from
    // the later entry.
    const std::string table = "{\"entries\": [{\"rank\": 1, \"run\": \"aa\"}, {\"rank\": \"2\", \"run\": \"" + ID +
                              "\"}, {\"rank\": 3, \"run\": \"" + ID + "\"}]}";
    EXPECT_EQ(RankInTable(table, ID), 3);  // a rank that is not a number is skipped
    // Entries that are not an array, or a body that is not JSON, give 0, the same as a run absent
    // from the table.
    EXPECT_EQ(RankInTable("{\"entries\": {}}", ID), 0);
    EXPECT_EQ(RankInTable("garbage", ID), 0);
}

// A server can send anything: an answer nested far deeper than any real one (a stack's worth of
// recursion for whoever walks it) is unreadable, for every reader, and the flat answers still read.
TEST(ScoreClient, DeeplyNestedAnswersAreUnreadable) {
    // 170000 levels, far beyond any real answer; every reader must refuse it.
    const int deep = 170000;
    std::string objects, arrays;
    for (int i = 0; i < deep; ++i) objects += "{\"a\":";
    objects += "1" + std::string(deep, '}');
    arrays = "{\"entries\": " + std::string(deep, '[') + std::string(deep, ']') + "}";
    // 200000 opening brackets, never closed.
    const std::string unclosed = std::string(200000, '[');
    // Four levels (object, array, array, object) is one more than the submit reader accepts. The
    // three-level body at the end still reads.
    const std::string four_deep = "{\"id\": \"" + ID + "\", \"x\": [[{}]]}";
    for (const std::string& body : {objects, arrays, unclosed, four_deep}) {
        EXPECT_EQ(ReadSubmitAnswer(202, body).reply, Reply::UNREACHABLE) << body.substr(0, 40);
        // With an error status, the unreadable body gives no reason, so the reason falls back to
        // the status text.
        EXPECT_EQ(ReadSubmitAnswer(400, body).reason, "the server answered 400");
        EXPECT_EQ(ReadRunAnswer(200, body, "ace").reply, Reply::UNREACHABLE);
        EXPECT_EQ(RankInTable(body, ID), 0);
        // Fresh outputs for each body; only the false return matters here.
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
    // 4294967295 is the largest uint32 value and must read exactly.
    EXPECT_TRUE(ReadDailyAnswer(200, "{\"date\": \"2026-12-14\", \"seed\": 4294967295}", seed, day, reason));
    EXPECT_EQ(seed, 4294967295u);
    EXPECT_EQ(day, "2026-12-14");
    // In turn: one past the uint32 maximum, a negative seed, a seed given as a string, a date not
    // shaped like one, a missing date, an array, and an empty body.
    for (const char* body : {"{\"date\": \"2026-12-14\", \"seed\": 4294967296}", "{\"date\": \"2026-12-14\", \"seed\": -1}",
                             "{\"date\": \"2026-12-14\", \"seed\": \"7\"}", "{\"date\": \"<b>\", \"seed\": 7}",
                             "{\"seed\": 7}", "[]", ""}) {
        EXPECT_FALSE(ReadDailyAnswer(200, body, seed, day, reason)) << body;
        // Every failed read leaves seed as the last successful read set it.
        EXPECT_EQ(seed, 4294967295u) << body;
    }
    // A server error fails the read and puts the status number in the reason.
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
    entry.player = "Ace";
    entry.stage = 2;
    entry.score = 50;
    // The written entry comes back first in the listing with every field kept, so state, server,
    // player, stage and score all round-trip.
    ASSERT_TRUE(WriteOutboxState(dir.path(), entry));
    dir.Write("b.vreplay.state", "state LISTED #1\nserver x\nstage 1\n");  // no score: skipped
    // This state file is left out of the listing too.
    dir.Write("c.vreplay.state", "state QUEUED\nwho knows\n");
    // A replay with no state file is still listed, with an empty state.
    dir.Write("d.vreplay", "a copy whose state was never written");
    const std::vector<OutboxEntry> listed = ListOutbox(dir.path());
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].name, entry.name);
    EXPECT_EQ(listed[0].state, entry.state);
    EXPECT_EQ(listed[0].server, entry.server);
    EXPECT_EQ(listed[0].player, "Ace");
    EXPECT_EQ(listed[0].stage, 2);
    EXPECT_EQ(listed[0].score, 50);
    EXPECT_EQ(listed[1].name, "d.vreplay");
    EXPECT_EQ(listed[1].state, "");
    // A SENT state holds the run id after the word and means an answer is still awaited. A LISTED
    // state does not.
    EXPECT_TRUE(IsWaiting("SENT " + ID));
    EXPECT_EQ(SentId("SENT " + ID), ID);
    EXPECT_FALSE(IsWaiting("LISTED #1"));
    // The outbox is the sibling of the replays directory, for a full path and for a bare relative
    // name alike.
    EXPECT_EQ(OutboxBesideReplays("/home/a/.local/share/vandrel/replays"), "/home/a/.local/share/vandrel/outbox");
    EXPECT_EQ(OutboxBesideReplays("replays"), "outbox");
}

#if VANDREL_ONLINE
// The HMAC-SHA256 vectors pin both the short-key path and the path where a key longer than the
// block is hashed first. The two random draws must be lowercase hex of twice SHA256_BYTES digits,
// and must differ.
TEST(OnlineCrypto, HmacMatchesTheStandardVectorsAndRandomBytesDiffer) {
    // RFC 4231's test cases 2 (a short key) and 6 (a key longer than the hash's block).
    EXPECT_EQ(HmacSha256Hex("Jefe", "what do ya want for nothing?"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(HmacSha256Hex(std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First"),
              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
    std::string a, b;
    ASSERT_TRUE(RandomHex(SHA256_BYTES, a));
    ASSERT_TRUE(RandomHex(SHA256_BYTES, b));
    EXPECT_EQ(a.size(), SHA256_BYTES * 2);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
}

// An origin is the lowercased scheme and host, plus the port only when it is not the scheme's
// default. Path, query and fragment are dropped. Any scheme but http or https, or no scheme at
// all, gives an empty string.
TEST(ScoreClient, ServerOriginsAreWrittenAsBrowsersWriteThem) {
    const struct {
        const char* server;
        const char* origin;
    } cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
        {"HTTP://Scores.Example.ORG:80/tables/", "http://scores.example.org"},
        {"https://scores.example.org:443", "https://scores.example.org"},
        {"https://scores.example.org:8443/x?y#z", "https://scores.example.org:8443"},
        {"http://[::1]:9000", "http://[::1]:9000"},
        {"ftp://scores.example.org", ""},
        {"scores.example.org", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ServerOrigin(c.server), c.origin) << c.server;
}

// The token is made on the first call with mode 0600, read back unchanged on the next, and
// different in another directory.
TEST(OnlineToken, MadeOnceKeptPrivateAndNeverOverwritten) {
    const char* const TOKEN_FILE = SECRET_FILE;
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

    // A file that holds no token is an error and is left as it was, never replaced by a new token.
    dir.Write(TOKEN_FILE, "not a token\n");
    EXPECT_FALSE(LoadOrMakeToken(dir.File(TOKEN_FILE), second, error));
    EXPECT_NE(error.find("does not hold a token"), std::string::npos) << error;
    EXPECT_EQ(dir.Read(TOKEN_FILE), "not a token\n");
}

TEST(OnlineToken, EachServerHearsItsOwnTokenAndTheOldOneOnlyWhereItWasHeard) {
    const std::string old_token(64, 'a');
    TempDir dir;
    dir.Write(OLD_TOKEN_FILE, old_token + "\n");
    int asked = 0;
    // The known servers include a duplicate, a name containing a newline and an empty name. asked
    // counts how often the list is requested.
    auto reached = [&] {
        ++asked;
        return std::vector<std::string>{"http://b.example", "http://a.example:8080", "http://b.example", "x\ny", ""};
    };
    OnlineKeys keys;
    std::string error;
    ASSERT_TRUE(LoadOnlineKeys(dir.path(), reached, keys, error)) << error;
    EXPECT_EQ(keys.old_token, old_token);
    // The kept list is sorted and has no duplicates, and the entries with a newline or with
    // nothing are dropped. The same list is written to the servers file.
    EXPECT_EQ(keys.old_servers, (std::vector<std::string>{"http://a.example:8080", "http://b.example"}));
    EXPECT_EQ(dir.Read(OLD_TOKEN_SERVERS_FILE), "http://a.example:8080\nhttp://b.example\n");
    // A new 64-digit secret is made, distinct from the old token, and the old token file keeps its
    // contents.
    EXPECT_EQ(keys.secret.size(), 64u);
    EXPECT_NE(keys.secret, old_token);
    EXPECT_EQ(dir.Read(OLD_TOKEN_FILE), old_token + "\n");
    // Later starts keep the list the first one wrote, whatever servers are known by then.
    OnlineKeys again;
    auto later = [&] {
        ++asked;
        return std::vector<std::string>{"http://hostile.example"};
    };
    ASSERT_TRUE(LoadOnlineKeys(dir.path(), later, again, error)) << error;
    // later is never called: the servers file written on the first start is read instead.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(again.secret, keys.secret);
    EXPECT_EQ(again.old_servers, keys.old_servers);

    // Each origin its own token, none of them the secret or the old token.
    const std::string a = ServerToken(keys.secret, "http://a.example:8080");
    // A server's token is the HMAC of its origin keyed by the secret, so even a port change gives
    // a different token.
    EXPECT_EQ(a, HmacSha256Hex(keys.secret, "http://a.example:8080"));
    EXPECT_NE(a, ServerToken(keys.secret, "http://a.example:8081"));
    EXPECT_NE(a, keys.secret);

    // A player with no old token gets no list.
    TempDir fresh;
    OnlineKeys none;
    ASSERT_TRUE(LoadOnlineKeys(fresh.path(), reached, none, error)) << error;
    // With no old token, the server list is never asked for and no servers file is written.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(none.old_token.empty());
    EXPECT_TRUE(none.old_servers.empty());
    EXPECT_FALSE(fresh.Exists(OLD_TOKEN_SERVERS_FILE));
}
#endif
}  // namespace
