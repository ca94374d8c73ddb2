// Practice runs: starting at any wave, invincibility that counts hits, the slower pace, rewinds, and
// the replays they leave, played back and refused where they must be.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "enemy/enemy.h"
#include "enemy/stage_starts.h"
#include "fire/bullet.h"
#include "platform/headless.h"
#include "player/player.h"
#include "run/practice/practice.h"
#include "run/practice/practice_rewind.h"
#include "run/records/replay.h"
#include "run/records/replay_store.h"
#include "run/records/replay_viewer.h"
#include "run/records/run_platform.h"
#include "run/state/trace.h"
#include "run/records/verify_run.h"
#include "shell/game.h"
#include "shell/pacing.h"
#include "shell/state.h"
#include "world/game_state.h"
#include "world/practice.h"
#include "world/random.h"
#include "world/stage_table.h"
#include "tests/game_fixture.h"
#include "tests/temp_dir.h"

namespace {
struct Result {
    int code;
    std::string out;
    std::string err;
};

Result RunGame(const std::string& args) {
    const std::string command = std::string(VANDREL_BINARY) + " " + args + " >run.out 2>run.err";
    const int status = std::system(command.c_str());
    Result result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}, {}};
    std::ifstream out("run.out"), err("run.err");
    std::stringstream o, e;
    o << out.rdbuf();
    e << err.rdbuf();
    result.out = o.str();
    result.err = e.str();
    return result;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; in >> field;) fields.push_back(field);
    return fields;
}

// The one replay a run kept in its folder.
std::string OnlyReplay(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) found.push_back(entry.path());
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? "" : found.front();
}

// The enemies each pass created (their count is 1 after the pass that made them), by kind, keyed
// by the stage frame the pass ran.
using Created = std::map<int, std::vector<int>>;

void NoteCreated(Created& created, int frame) {
    std::vector<int>& kinds = created[frame];
    for (ENEMY_BODY* e = enemy_list.head; e != nullptr; e = e->next) {
        if (e->count == 1) kinds.push_back(e->kind);
    }
    std::sort(kinds.begin(), kinds.end());
}

// Plays a practice run of `passes` passes (or to its stage's end) with no key held, invincible so
// that nothing ends it, noting what each pass created and keeping the run's replay in `folder`.
Created PlayPractice(int stage, int clock, int64_t passes, const std::string& folder) {
    ResetGameGlobals();
    SetSeedOverride(7);
    HeadlessPlatform platform(1000);
    RunPlatform run(platform);
    SetPlatform(&run);
    InitGame();
    PracticeChoice choice;
    choice.stage = stage;
    choice.clock = clock;
    choice.assists.invincible = true;
    BeginPractice(choice);
    EXPECT_TRUE(enemy_list.Empty() && bullet_list.Empty()) << "the field is empty at the start";
    EXPECT_EQ(player_x, 200);
    EXPECT_EQ(player_y, 500);
    RunKeeper keeper(folder, 1000);
    keeper.StartStagePractice(0, clock, choice.lives, choice.assists);
    Created created;
    run.StartAt(1);
    for (int64_t pass = 1; pass <= passes && game_state == STATE_PLAY; ++pass) {
        const int frame = stage_frame;
        run.ProcessMessage();
        RunPass(pass);
        NoteCreated(created, frame);
        keeper.AfterPass(pass);
    }
    keeper.Finish(run.passes() - 1);
    EndPractice();
    SetPlatform(nullptr);
    return created;
}

// Opens the replay in the viewer, which plays it through and checks every digest.
void ExpectReplayPlaysBack(const std::string& path, const std::string& what) {
    Replay replay;
    std::string error;
    ASSERT_TRUE(ReadReplayFile(path, replay, error)) << what << ": " << error;
    EXPECT_EQ(replay.format, PRACTICE_REPLAY_FORMAT) << what;
    ResetGameGlobals();
    HeadlessPlatform platform(1000);
    SetPlatform(&platform);
    ReplayViewer viewer;
    ASSERT_TRUE(viewer.Open(replay, error)) << what << ": " << error;
    EXPECT_EQ(viewer.desync_pass(), -1) << what;
    viewer.Close();
    SetPlatform(nullptr);
}

constexpr int64_t WINDOW = 300;  // passes watched after each start: every wave acts within them
}  // namespace

// Each stage played from its start gives what each stage frame creates; begun at any wave's clock,
// the same frames create the same enemies (the wave's, and those of earlier waves still calling),
// and the practice run's replay plays back.
TEST(Practice, EveryWaveOfEveryStageStartsWithItsEnemies) {
    TempDir dir;
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        const Created whole = PlayPractice(stage, 0, stage_length[stage], dir.File("whole"));
        for (const StageStart& start : StageStarts(stage)) {
            if (start.clock == 0) continue;
            const std::string what = "stage " + std::to_string(stage) + " at " + StartName(start);
            const std::string folder = dir.File("s" + std::to_string(stage) + "_" + std::to_string(start.clock));
            const Created part = PlayPractice(stage, start.clock, WINDOW, folder);
            size_t made = 0;
            for (const auto& [frame, kinds] : part) {
                ASSERT_TRUE(whole.count(frame)) << what << ": frame " << frame;
                EXPECT_EQ(kinds, whole.at(frame)) << what << ": frame " << frame;
                made += kinds.size();
            }
            EXPECT_EQ(part.begin()->first, start.clock) << what;
            EXPECT_GT(made, 0u) << what << ": its waves made nothing";
            ExpectReplayPlaysBack(OnlyReplay(folder), what);
        }
    }
}

// Lives 4 without invincibility end at the fourth hit; with it the same keys go on, every pass the
// same but the lives, and each hit is counted in its wave's section. savedata.dat stays as it was.
TEST(Practice, InvincibilityCountsHitsInsteadOfEndingTheRun) {
    TempDir dir;
    const std::string best = "0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n";
    dir.Write("savedata.dat", best);
    dir.Write("fire.keys", "0 Z\n");
    const std::string common = "--headless --seed 3 --practice 9:0 --lives 4 --input fire.keys --data-dir . ";
    Result over = RunGame(common + "--frames 4000 --trace over.txt");
    ASSERT_EQ(over.code, 0) << over.err;
    Result on = RunGame(common + "--assist invincible --frames 4000 --trace on.txt");
    ASSERT_EQ(on.code, 0) << on.err;
    const std::vector<std::string> a = Lines(dir.Read("over.txt")), b = Lines(dir.Read("on.txt"));
    ASSERT_EQ(a.size(), b.size());
    // Fields: pass, state, stage, cursor, frame, score, lives, invincibility, ...
    size_t ended = a.size();
    std::vector<int> hit_frames;
    for (size_t i = 0; i < a.size() && ended == a.size(); ++i) {
        std::vector<std::string> x = Fields(a[i]), y = Fields(b[i]);
        if (x[1] == "2") {
            ended = i;
            break;
        }
        x[6] = y[6] = "";
        EXPECT_EQ(x, y) << "pass line " << i;
    }
    ASSERT_LT(ended, a.size()) << "four hits end a run with lives 4";
    const std::vector<std::string> at_end = Fields(b[ended]);
    EXPECT_EQ(at_end[1], "0") << "the invincible run plays on where the other ended";
    EXPECT_EQ(at_end[6], "3") << "no life lost";
    // Every hit starts the invincible time: its stage frame is the one the hit was counted at.
    for (const std::string& line : b) {
        const std::vector<std::string> f = Fields(line);
        if (f[1] == "0" && f[7] == "210") hit_frames.push_back(std::stoi(f[4]));
    }
    ASSERT_GE(hit_frames.size(), 5u);
    const std::vector<StageStart> starts = StageStarts(9);
    std::map<int, int> by_start;
    for (int frame : hit_frames) by_start[StartIndexAt(starts, frame)] += 1;
    std::string expected;
    for (const auto& [index, count] : by_start) {
        const StageStart& s = starts[index];
        std::string waves = s.wave_count == 1 ? "WAVE" : "WAVES";
        for (int w = 0; w < s.wave_count; ++w) waves += " " + std::to_string(s.waves[w]);
        expected += (expected.empty() ? "" : "; ") + ClockTime(s.clock) + " " + waves + ": " + std::to_string(count) +
                    (count == 1 ? " HIT" : " HITS");
    }
    EXPECT_NE(on.err.find("vandrel: practice hits by wave: " + expected + "\n"), std::string::npos) << on.err;
    EXPECT_EQ(dir.Read("savedata.dat"), best) << "a practice score never reaches the score file";
    EXPECT_NE(Fields(b.back())[5], "0") << "the run scored, and still took no record";
    // Both runs were kept as practice, never as records, and each plays back as it was played.
    for (const auto& entry : std::filesystem::directory_iterator(dir.File("replays"))) {
        const std::string path = entry.path();
        EXPECT_EQ(path.find("_record"), std::string::npos) << path;
        Result check = RunGame("--headless --replay " + path);
        EXPECT_EQ(check.code, 0) << path << "\n" << check.err;
        EXPECT_EQ(check.out.rfind("replay ok: stage 9", 0), 0u) << check.out;
    }
}

// Half speed makes each frame wait twice as long in the window and changes nothing a pass computes.
TEST(Practice, HalfSpeedChangesOnlyThePace) {
    TempDir dir;
    dir.Write("keys.keys", "0 Z\n30 Z LEFT\n200 Z UP RIGHT\n400 X\n700 Z\n");
    const std::string common = "--headless --seed 11 --practice 2:1200 --input keys.keys --frames 1200 ";
    ASSERT_EQ(RunGame(common + "--trace full.txt").code, 0);
    ASSERT_EQ(RunGame(common + "--assist speed=50 --trace half.txt").code, 0);
    EXPECT_EQ(dir.Read("full.txt"), dir.Read("half.txt"));
    EXPECT_EQ(Lines(dir.Read("full.txt")).size(), 1200u);

    HeadlessPlatform platform(1000);
    SetPlatform(&platform);
    for (int percent : {100, 50, 70}) {
        SetPacePercent(percent);
        const int before = platform.Clock();
        BeginFrame();
        PresentAndWait();
        EXPECT_EQ(platform.Clock() - before, FRAME_MS * 100 / percent) << percent;
    }
    SetPacePercent(FULL_PACE_PERCENT);
    SetPlatform(nullptr);
}

// A practice run rewound twice (once three keyframes back, once to its start) and played on with
// other keys: its replay records where each rewind went and plays back whole, in the headless
// runner and in the viewer.
TEST(Practice, RewoundRunsReplayExactly) {
    TempDir dir;
    ResetGameGlobals();
    SetSeedOverride(5);
    HeadlessPlatform platform(1000);
    RunPlatform run(platform);
    KeyScript keys;
    std::string error;
    ASSERT_TRUE(ParseKeyScript("0 Z\n100 Z LEFT\n250 Z RIGHT UP\n420 Z\n500 X LEFT\n", keys, error)) << error;
    run.UseScript(keys);
    SetPlatform(&run);
    InitGame();
    PracticeChoice choice;
    choice.stage = 5;
    choice.clock = 600;
    choice.lives = 2;
    choice.assists.invincible = true;
    BeginPractice(choice);
    RunKeeper keeper(dir.File("replays"), 10);
    keeper.StartStagePractice(0, choice.clock, choice.lives, choice.assists);
    PracticeRewind rewind;
    rewind.Start(0);
    std::map<int64_t, std::string> lines{{0, TraceLine(0)}};  // trace line after each pass
    std::map<int64_t, std::vector<int>> hits{{0, {}}};
    run.StartAt(1);
    int rewinds = 0;
    for (int64_t pass = 1; pass < 700; ++pass) {
        if (pass == 400 || pass == 620) {
            int64_t to = -1;
            const int steps = pass == 400 ? 3 : 100;  // the second holds on past the oldest keyframe
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < steps; ++i) rewind.StepBack(to);
            const auto took = std::chrono::steady_clock::now() - start;
            EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count() / steps, 50);
            ASSERT_GE(to, 0);
            EXPECT_EQ(to % REWIND_KEYFRAME_PASSES, 0);
            ASSERT_EQ(lines.count(to), 1u);
            EXPECT_EQ(TraceLine(to), lines[to]) << "back in the state after " << to;
            EXPECT_EQ(practice_hits, hits[to]);
            // Three keyframes back from pass 399; then past every keyframe kept, to the run's start.
            EXPECT_EQ(to, pass == 400 ? 330 : 0);
            keeper.NoteRewind(pass, to);
            ++rewinds;
        }
        run.ProcessMessage();
        RunPass(pass);
        keeper.AfterPass(pass);
        rewind.AfterPass(pass);
        if (!lines.count(pass)) lines[pass] = TraceLine(pass);
        if (!hits.count(pass)) hits[pass] = practice_hits;
    }
    keeper.Finish(699);
    EndPractice();
    SetPlatform(nullptr);
    ASSERT_EQ(rewinds, 2);
    ASSERT_EQ(keeper.written().size(), 1u);
    const std::string path = keeper.written().front();
    Replay replay;
    ASSERT_TRUE(ReadReplayFile(path, replay, error)) << error;
    ASSERT_EQ(replay.rewinds.size(), 2u);
    EXPECT_EQ(replay.rewinds[0].pass, 400);
    EXPECT_EQ(replay.rewinds[0].to, 330);
    EXPECT_TRUE(replay.run.practice && replay.run.has_assists && replay.run.assists.invincible);
    EXPECT_EQ(replay.run.practice_lives, 2);
    Result check = RunGame("--headless --replay " + path);
    EXPECT_EQ(check.code, 0) << check.err;
    EXPECT_EQ(check.out, "replay ok: stage 5, score " + std::to_string(replay.run.score) + ", 699 passes\n");
    ExpectReplayPlaysBack(path, "the rewound run");

    // A rewind to a keyframe the run no longer keeps is a desync; one off the keyframes is no replay.
    std::string text;
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    auto with = [&](const std::string& from, const std::string& to) {
        std::string changed = text;
        const size_t at = changed.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return changed.replace(at, from.size(), to);
    };
    // 360 was forgotten when the run went back to 330.
    dir.Write("lost.vreplay", with("# rewind 400 330\n", "# rewind 400 330\n# rewind 410 360\n"));
    Result lost = RunGame("--headless --replay lost.vreplay");
    EXPECT_EQ(lost.code, 1);
    EXPECT_NE(lost.err.find("replay desync at pass 410"), std::string::npos) << lost.err;
    dir.Write("off.vreplay", with("# rewind 400 330\n", "# rewind 400 331\n"));
    Result off = RunGame("--headless --replay off.vreplay");
    EXPECT_EQ(off.code, 2);
    EXPECT_NE(off.err.find("does not go back to a keyframe of the run"), std::string::npos) << off.err;
    // Assists and rewinds belong to format 5: a format 3 file with them is refused, and a format 5
    // file without its assists line too.
    dir.Write("three.vreplay", with("# vandrel replay 5 ", "# vandrel replay 3 "));
    EXPECT_EQ(RunGame("--headless --replay three.vreplay").code, 2);
    dir.Write("bare.vreplay", with("# assists lives 2 speed 100 invincible yes hitbox no\n", ""));
    EXPECT_EQ(RunGame("--headless --replay bare.vreplay").code, 2);
    // The score server never lists one.
    const RunVerdict verdict = VerifyRun(text, DEFAULT_VERIFY_LIMITS);
    EXPECT_FALSE(verdict.ok);
    ResetGameGlobals();
}

TEST(Practice, CommandLineRefusesBadValuesInOneLine) {
    TempDir dir;
    struct Case {
        std::string args;
        std::string message;
    } cases[] = {
        {"--practice 1:99", "vandrel: --practice: stage 1 has no wave starting at clock '99'; its clock values are 0 600 "
                            "1200 1800 2100 2400 2460 3000 3300 3600 3720 4200 4320 4800 5100 5400 5460\n"},
        {"--practice 10", "vandrel: --practice takes STAGE[:CLOCK] with STAGE from 0 to 9\n"},
        {"--practice 1:", "vandrel: --practice: stage 1 has no wave starting at clock ''"},
        {"--practice \"$(printf '1:6\\n00')\"", "vandrel: --practice: stage 1 has no wave starting at clock '6?00'; its clock"},
        {"--practice 0 --lives 0", "vandrel: --lives takes 1, 2, 3 or 4\n"},
        {"--practice 0 --lives 5", "vandrel: --lives takes 1, 2, 3 or 4\n"},
        {"--practice 0 --assist speed=40", "vandrel: --assist speed= takes 50, 60, 70, 80, 90 or 100 (per cent)\n"},
        {"--practice 0 --assist speed=55", "vandrel: --assist speed= takes 50, 60, 70, 80, 90 or 100 (per cent)\n"},
        {"--practice 0 --assist hitbox,hitbox", "vandrel: --assist names one assist twice\n"},
        {"--practice 0 --assist fly", "vandrel: --assist takes invincible, speed=P and hitbox, separated by commas\n"},
        {"--assist hitbox", "vandrel: --lives and --assist go with --practice\n"},
        {"--practice 0 --replay x.vreplay", "vandrel: --practice plays a stage of its own"},
    };
    for (const Case& c : cases) {
        // --frames: a value wrongly taken must not leave a session running.
        Result r = RunGame("--headless --frames 5 " + c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << c.args << "\n" << r.err;
        EXPECT_FALSE(dir.Exists("savedata.dat")) << c.args;
    }
    // A good one: the start is the wave's, the lives those chosen.
    Result ok = RunGame("--headless --seed 1 --practice 3:420 --lives 2 --assist hitbox,speed=80 --frames 2 --trace -");
    ASSERT_EQ(ok.code, 0) << ok.err;
    const std::vector<std::string> first = Fields(Lines(ok.out).front());
    EXPECT_EQ(first[1], "0");
    EXPECT_EQ(first[2], "3");
    EXPECT_EQ(first[4], "421");
    EXPECT_EQ(first[6], "1");
}

// Holding the rewind goes back ten seconds at most: the oldest keyframe kept is 600 passes before
// the newest, and holding on past it stays there.
TEST(Practice, RewindReachesTenSecondsBack) {
    ResetGameGlobals();
    SetSeedOverride(2);
    HeadlessPlatform platform(1000);
    RunPlatform run(platform);
    SetPlatform(&run);
    InitGame();
    BeginPractice(PracticeChoice{});
    PracticeRewind rewind;
    rewind.Start(0);
    run.StartAt(1);
    for (int64_t pass = 1; pass < 1000; ++pass) {
        run.ProcessMessage();
        RunPass(pass);
        rewind.AfterPass(pass);
    }
    int64_t to = -1;
    int steps = 0;
    while (rewind.StepBack(to)) ++steps;
    EXPECT_EQ(to, 990 - REWIND_SPAN_PASSES);
    EXPECT_EQ(steps, static_cast<int>(REWIND_KEYFRAMES));  // the newest is where it stood after 999
    EXPECT_EQ(stage_frame, 990 - REWIND_SPAN_PASSES);
    EndPractice();
    SetPlatform(nullptr);
    ResetGameGlobals();
}
