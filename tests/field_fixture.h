// Fixture for tests of the field's objects: empty lists, known globals, a recording headless platform.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "enemy/enemy.h"
#include "fire/bullet.h"
#include "fire/sub.h"
#include "platform/headless.h"
#include "player/player.h"
#include "player/shots.h"
#include "shell/state.h"
#include "shell/game.h"
#include "world/high_scores.h"
#include "world/keys.h"
#include "world/random.h"
#include "world/sound.h"
#include "tests/game_fixture.h"
#include "tests/temp_dir.h"
#include "world/particles.h"

namespace field_test {

// Fires nothing whatever the enemy's count, so movement can be watched on its own.
constexpr int SILENT_PATTERN = 99;
constexpr uint32_t TEST_SEED = 20240611u;
// Distinct from the indexes, so a recorded call names the sound it was made for.
constexpr int HANDLE_BASE = 100;

template <typename T>
std::vector<T*> ListItems(const ObjectList<T>& list) {
    std::vector<T*> items;
    for (T* object = list.head; object != nullptr; object = object->next) items.push_back(object);
    return items;
}

// Head first; checks that every link agrees with its neighbour.
template <typename T>
bool LinksConsistent(const ObjectList<T>& list) {
    if (list.head != nullptr && list.head->prev != nullptr) return false;
    for (T* object = list.head; object != nullptr; object = object->next) {
        if (object->next != nullptr && object->next->prev != object) return false;
    }
    return true;
}

class FieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameGlobals();
        game_state = STATE_PLAY;
        ResetPlayer();
        for (int i = 0; i < SOUND_COUNT; ++i) sound_handles[i] = HANDLE_BASE + i;
        sounds_loaded = true;
        InitRandom(TEST_SEED);
        platform_.SetRecording(true);
        SetPlatform(&platform_);
    }

    void TearDown() override {
        ResetGameGlobals();
        SetPlatform(nullptr);
    }

    // Sound calls as "play N" / "stop N", N the index into sound_handles.
    std::vector<std::string> SoundLog() const {
        std::vector<std::string> log;
        for (const auto& call : platform_.sound_calls()) {
            std::string index = std::to_string(call.handle - HANDLE_BASE);
            if (call.op == HeadlessPlatform::SoundCall::PLAY) log.push_back("play " + index);
            if (call.op == HeadlessPlatform::SoundCall::STOP) log.push_back("stop " + index);
        }
        return log;
    }

    // The boxes drawn by fn, in order.
    template <typename Fn>
    std::vector<HeadlessPlatform::DrawCall> BoxesDrawnBy(Fn fn) {
        platform_.ClearScreen();
        fn();
        std::vector<HeadlessPlatform::DrawCall> boxes;
        for (const auto& call : platform_.frame_calls()) {
            if (call.kind == HeadlessPlatform::DrawCall::BOX) boxes.push_back(call);
        }
        return boxes;
    }

    // A game over takes a record, and taking one writes savedata.dat into the working directory.
    TempDir dir_;
    HeadlessPlatform platform_;
};

}  // namespace field_test
