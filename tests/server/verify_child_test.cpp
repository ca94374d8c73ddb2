// The verification child's limits: a child that hangs, spins, eats memory, talks too much or dies
// is stopped and the failure is the server's, told in one line (never the run's verdict); a stop
// kills the child in hand at once; the real child's verdict comes back whole.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "server/verify_child.h"
#include "tests/temp_dir.h"

namespace {
// A stand-in for the child: a shell script run as "SCRIPT verify --max-... N ...".
std::string Script(const TempDir& dir, const std::string& name, const std::string& body) {
    dir.Write(name, "#!/bin/sh\n" + body + "\n");
    chmod(dir.File(name).c_str(), 0755);
    return dir.File(name);
}

// One second of CPU; the wall clock's limit is given, since a spinning child on a loaded machine
// may take many seconds to use one of CPU.
ChildLimits Tight(int wall_ms = 60000) {
    ChildLimits limits = DEFAULT_CHILD_LIMITS;
    limits.cpu_seconds = 1;
    limits.wall_ms = wall_ms;
    limits.memory_bytes = size_t(256) << 20;
    return limits;
}
}  // namespace

TEST(VerifyChild, EveryWayAChildCanGoWrongIsOneLine) {
    TempDir dir;
    const struct {
        const char* what;
        std::string body;
        const char* reason;
        int wall_ms = 60000;
    } cases[] = {
        {"hangs", "exec sleep 100", "the verification took longer than 2 s", 2000},
        {"spins", "while :; do :; done", "the verification used more than 1 s of CPU time"},
#ifndef __SANITIZE_ADDRESS__
        {"eats memory", "exec python3 -c 'x = bytearray(1 << 30)'", "the verification failed (out of memory?)"},
#endif
        {"talks too much", "exec yes", "the verification gave no verdict"},
        {"says nothing", "exit 0", "the verification gave no verdict"},
        {"says something else", "echo '{\"ok\": true}'", "the verification gave no verdict"},
        {"dies", "kill -SEGV $$", "the verification stopped on signal 11"},
        {"cannot start", "exit 127", "the verification failed (out of memory?)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        const ChildResult result =
            VerifyInChild(Script(dir, "child.sh", c.body), std::string(100000, 'x'), Tight(c.wall_ms));
        EXPECT_EQ(result.kind, ChildResult::FAILED);
        EXPECT_EQ(result.why, c.reason);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(c.wall_ms + 2000));
    }
}

TEST(VerifyChild, TheChildCannotWriteAFileAndItsVerdictComesBack) {
    TempDir dir;
    // The limit on file size holds in the child: its first write kills it (SIGXFSZ).
    const std::string writer = Script(dir, "writer.sh", "cat >/dev/null; echo x > " + dir.File("out"));
    ChildResult result = VerifyInChild(writer, "replay text", Tight());
    EXPECT_EQ(result.why, "the verification stopped on signal 25");
    std::ifstream written(dir.File("out"));
    std::string content;
    std::getline(written, content);
    EXPECT_EQ(content, "");
    // A verdict comes back whole.
    const std::string honest = Script(dir, "honest.sh",
                                      "cat >/dev/null; echo '{\"ok\":true,\"reason\":\"\",\"stage\":1,\"score\":2,"
                                      "\"result\":\"over\",\"passes\":3,\"game\":\"g\",\"math\":1,\"seed\":9}'");
    result = VerifyInChild(honest, "replay text", Tight());
    ASSERT_EQ(result.kind, ChildResult::VERDICT);
    EXPECT_TRUE(result.outcome.verified);
    EXPECT_EQ(result.outcome.score, 2);
    EXPECT_EQ(result.outcome.passes, 3);
    EXPECT_EQ(result.outcome.seed, 9);
    // The real child on a file that is not a replay: its own verdict, a refusal.
    result = VerifyInChild(VANDREL_SCORES_BINARY, "not a replay\n", DEFAULT_CHILD_LIMITS);
    ASSERT_EQ(result.kind, ChildResult::VERDICT);
    EXPECT_FALSE(result.outcome.verified);
    EXPECT_EQ(result.outcome.reason.rfind("not a run replay: not a vandrel replay", 0), 0u) << result.outcome.reason;
}

TEST(VerifyChild, AStopKillsTheChildInHand) {
    TempDir dir;
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
    });
    const auto start = std::chrono::steady_clock::now();
    const ChildResult result = VerifyInChild(Script(dir, "slow.sh", "exec sleep 100"), "replay text", Tight(), &stop);
    stopper.join();
    EXPECT_EQ(result.kind, ChildResult::STOPPED);
    // Wide: the machine may be loaded; the child would sleep 100 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}
