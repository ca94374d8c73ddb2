// What the front end asks of the game besides the player's own keys, by name: the keys each action
// reaches the game as, pass by pass, live in one table, so a replay records them as keys and
// plays them back exactly.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/platform.h"

enum class GameAction : uint8_t { RESUME, RESTART_STAGE, BACK_TO_MENU };
constexpr int GAME_ACTION_COUNT = 3;

class GameActions {
public:
    // Starts the action in the pass whose keys are read next.
    void Ask(GameAction action);
    // Chooses a line of the stage list: the cursor goes down `downs` lines, one press every other
    // pass (the list takes fresh presses only), then Z chooses. downs is below MENU_LINES.
    void AskMenuLine(int downs);
    bool Busy() const { return !passes_.empty(); }
    // Puts this pass's part of the action under way into the keys the game reads: its first pass
    // adds its key to what the player holds, each later pass is the action's key alone (Escape
    // kept). False, the keys untouched, when no action is under way.
    bool Apply(uint8_t keys[KEY_STATE_SIZE]);

private:
    struct Pass {
        uint8_t key;  // 0 for none
        bool alone;
    };
    std::deque<Pass> passes_;
};
