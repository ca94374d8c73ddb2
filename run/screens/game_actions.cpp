// The keys of each game action, pass by pass.
#include "run/screens/game_actions.h"

#include <cstring>

namespace {
constexpr int MAX_ACTION_PASSES = 3;

struct ActionKeys {
    int passes;
    uint8_t keys[MAX_ACTION_PASSES];  // 0: a pass with no key
};

// One row per GameAction. RESTART_STAGE: T acts in its pass and, still in the previous snapshot,
// in the next; the Z press then comes one pass later, where the stage list takes it as a fresh
// press and starts the stage the menu's cursor stands on, the one just left.
constexpr ActionKeys action_keys[GAME_ACTION_COUNT] = {
    {1, {KEY_P}},            // RESUME
    {3, {KEY_T, 0, KEY_Z}},  // RESTART_STAGE
    {1, {KEY_T}},            // BACK_TO_MENU
};
static_assert(sizeof action_keys / sizeof action_keys[0] == GAME_ACTION_COUNT);
}  // namespace

void GameActions::Ask(GameAction action) {
    const ActionKeys& row = action_keys[static_cast<int>(action)];
    passes_.clear();
    for (int i = 0; i < row.passes; ++i) passes_.push_back({row.keys[i], i > 0});
}

void GameActions::AskMenuLine(int downs) {
    passes_.clear();
    for (int i = 0; i < downs; ++i) {
        passes_.push_back({KEY_DOWN, true});
        passes_.push_back({0, true});
    }
    passes_.push_back({KEY_Z, true});
}

bool GameActions::Apply(uint8_t keys[KEY_STATE_SIZE]) {
    if (passes_.empty()) return false;
    const Pass pass = passes_.front();
    passes_.pop_front();
    if (pass.alone) {
        const uint8_t escape = keys[KEY_ESCAPE];
        std::memset(keys, 0, KEY_STATE_SIZE);
        keys[KEY_ESCAPE] = escape;
    }
    if (pass.key != 0) keys[pass.key] = 1;
    return true;
}
