// Shared test support: temporary directories, the global reset and the headless game fixture.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "enemy/enemy.h"
#include "fire/bullet.h"
#include "player/player.h"
#include "player/shots.h"
#include "shell/state.h"
#include "shell/game.h"
#include "world/high_scores.h"
#include "world/sound.h"
#include "world/random.h"
#include "tests/game_fixture.h"

TempDir::TempDir() {
    char cwd[4096];
    // If getcwd fails, previous_ stays empty and the destructor skips changing back.
    if (getcwd(cwd, sizeof cwd) != nullptr) previous_ = cwd;
    std::string pattern = (std::filesystem::temp_directory_path() / "vandrel-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp replaces the trailing XXXXXX in a writable, NUL-terminated buffer, which is why the
    // pattern is copied; any failure aborts the test run.
    if (mkdtemp(buffer.data()) == nullptr) std::abort();
    path_ = buffer.data();
    if (chdir(path_.c_str()) != 0) std::abort();
}

TempDir::~TempDir() {
    // Leaving the directory comes first so it is not the working directory while it is removed.
    if (!previous_.empty() && chdir(previous_.c_str()) != 0) std::abort();
    std::error_code ignored;
    // Owner permissions are restored first so a test that took them away still lets remove_all
    // delete everything; errors from both steps are ignored.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void TempDir::Write(const std::string& name, const std::string& text) const {
    std::ofstream(File(name), std::ios::binary) << text;
}

std::string TempDir::Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool TempDir::Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

namespace {
// The record of a pass takes the globals from their walk, by their columns in the trace line.
struct RecordVisitor {
    PassState& state;
    void Line(const char*) {}
    void Stream() {}
    void Bytes(uint8_t*, size_t, const Field&) {}
    // The array index is the field's column: column 5 writes score, for example, while column 0
    // and any column past 7 are dropped.
    void Int(int& value, const Field& field) {
        int* const columns[] = {nullptr, &state.game_state, &state.stage_index, &state.menu_cursor, &state.stage_frame,
                                &state.score, &state.lives, &state.invincible_timer};
        if (field.column > 0 && field.column < static_cast<int>(sizeof columns / sizeof columns[0])) {
            *columns[field.column] = value;
        }
    }
    // Columns 9 and 10 hold the player's position; column 8 is taken by neither Int nor Double
    // here.
    void Double(double& value, const Field& field) {
        if (field.column == 9) state.player_x = value;
        if (field.column == 10) state.player_y = value;
    }
};
}  // namespace

void GameTest::SetUp() {
    ResetGameGlobals();
    SetHighScoreFile(HIGH_SCORE_FILE);
    SetDataFolder("");
    // Recording is on so the sound calls that SoundLog reads are kept.
    platform.SetRecording(true);
    SetPlatform(&platform);
}

void GameTest::TearDown() {
    // The hook and the platform are detached before the reset, so nothing from this test outlives
    // it.
    SetPassHook(nullptr);
    SetPlatform(nullptr);
    ResetGameGlobals();
}

void GameTest::Run(const std::string& key_script, int64_t passes, uint32_t seed) {
    KeyScript script;
    std::string error;
    // A script that fails to parse returns from Run before the game starts, with the parser's
    // error shown.
    ASSERT_TRUE(ParseKeyScript(key_script, script, error)) << error;
    states.clear();
    platform.ClearSoundCalls();
    RunPlatform run(platform);
    run.UseScript(std::move(script));
    run.LimitPasses(passes);
    // The wrapper is local, so it is swapped back for the fixture's platform before Run returns.
    SetPlatform(&run);
    // Once per pass, a snapshot of the walked globals, the list sizes and the frame's texts is
    // appended to states.
    SetPassHook([this](int64_t pass) {
        PassState state{};
        state.pass = pass;
        RecordVisitor record{state};
        GlobalFields(record);
        state.enemies = enemy_list.Size();
        state.bullets = bullet_list.Size();
        state.shots = shot_list.Size();
        state.texts = platform.FrameTexts();
        states.push_back(std::move(state));
    });
    SetSeedOverride(seed);
    GameMain();
    SetPassHook(nullptr);
    SetPlatform(&platform);
}

std::vector<std::string> GameTest::SoundLog() const {
    std::vector<std::string> log;
    for (const auto& call : platform.sound_calls()) {
        // Only PLAY and STOP calls enter the log; any other sound call is left out.
        if (call.op == HeadlessPlatform::SoundCall::PLAY) log.push_back("play " + std::to_string(call.handle));
        if (call.op == HeadlessPlatform::SoundCall::STOP) log.push_back("stop " + std::to_string(call.handle));
    }
    return log;
}
