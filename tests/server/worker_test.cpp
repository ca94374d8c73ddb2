// The workers with stand-ins for the verification child: a child that keeps failing sends its run
// back to the queue a bounded number of times, then holds it for the operator (never refuses it);
// a stop kills the child in hand and puts its run back at once.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include "server/config.h"
#include "server/worker.h"
#include "tests/temp_dir.h"

namespace {
std::string Script(const TempDir& dir, const std::string& name, const std::string& body) {
    dir.Write(name, "#!/bin/sh\n" + body + "\n");
    chmod(dir.File(name).c_str(), 0755);
    return dir.File(name);
}

// Waits (wide: the machine may be loaded) until the run's status in the admin's list is the one
// expected; false when it never is.
bool Becomes(Store& store, const std::string& status) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::vector<StoredRun> runs = store.ListRuns();
        if (runs.size() == 1 && runs[0].status == status) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class WorkersTest : public ::testing::Test {
protected:
    void SetUp() override {
        config_.db = dir_.File("scores.sqlite");
        config_.first_retry_seconds = 0;
        std::string error;
        store_ = OpenStore(config_.db, error);
        ASSERT_TRUE(store_) << error;
        store_->ClaimPlayer("ace", "ace", "hash", "2026-12-14T10:00:00Z");
        ASSERT_EQ(store_->AddRun({"0123456789abcdef0123456789abcdef", "ace", "a run", "10.0.0.1", "2026-12-14T10:00:00Z"},
                                 DEFAULT_SUBMIT_LIMITS)
                      .outcome,
                  AddOutcome::ADDED);
    }

    TempDir dir_;
    ServerConfig config_;
    std::unique_ptr<Store> store_;
};
}  // namespace

TEST_F(WorkersTest, AChildThatKeepsFailingHoldsItsRunNeverRefusesIt) {
    config_.program = Script(dir_, "dies.sh", "cat >/dev/null; kill -KILL $$");
    Workers workers;
    std::string error;
    ASSERT_TRUE(workers.Start(config_, Queue::SERVE, error)) << error;
    ASSERT_TRUE(Becomes(*store_, "held"));
    workers.Stop();
    const StoredRun held = store_->ListRuns()[0];
    EXPECT_EQ(held.failures, MAX_VERIFY_FAILURES);
    EXPECT_EQ(held.reason, "the verification was killed (out of CPU time or memory)");
    EXPECT_EQ(held.verifications, 0);
    EXPECT_EQ(workers.Verdicts(), 0);

    // Mended, the operator puts it back: its verdict is the child's own.
    config_.program = Script(dir_, "honest.sh",
                             "cat >/dev/null; echo '{\"ok\":true,\"reason\":\"\",\"stage\":1,\"score\":2,"
                             "\"result\":\"over\",\"passes\":3,\"game\":\"g\",\"math\":1,\"seed\":9}'");
    EXPECT_EQ(store_->RetryHeld("all"), 1);
    Workers again;
    ASSERT_TRUE(again.Start(config_, Queue::SERVE, error)) << error;
    ASSERT_TRUE(Becomes(*store_, "verified"));
    again.Stop();
    const StoredRun verified = store_->ListRuns()[0];
    EXPECT_EQ(verified.score, 2);
    EXPECT_EQ(verified.verifications, 1);
    EXPECT_EQ(verified.board_day, "") << "seed 9 is no day's";
}

TEST_F(WorkersTest, AStopKillsTheChildInHandAndPutsItsRunBack) {
    config_.program = Script(dir_, "slow.sh", "touch " + dir_.File("started") + "; exec sleep 100");
    Workers workers;
    std::string error;
    ASSERT_TRUE(workers.Start(config_, Queue::SERVE, error)) << error;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!dir_.Exists("started") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(dir_.Exists("started"));
    const auto stop = std::chrono::steady_clock::now();
    workers.Stop();
    // Wide: the machine may be loaded; the child would sleep 100 s.
    EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::seconds(10));
    const StoredRun back = store_->ListRuns()[0];
    EXPECT_EQ(back.status, "pending");
    EXPECT_EQ(back.failures, 0) << "a stop is no failure of the run's";
    QueuedRun run;
    EXPECT_TRUE(store_->TakeRun(Queue::SERVE, run));
}
