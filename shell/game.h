// The game's spine: start-up, the main loop and the frame of each state.
#pragma once

#include <cstdint>
#include <functional>

#include "world/game_state.h"

void InitGame();
// One frame of the current state: what one pass of the main loop does before the T test.
void RunFrame();
// Runs until Escape, "QUIT" or the window closing; saves the best scores on the way out.
void GameMain();
// One main-loop pass after the message pump: the frame, the T test and the pass hook. False when
// the loop ends there (Escape or "QUIT").
bool RunPass(int64_t pass);
// Passes from first_pass on until the loop ends or the window closes, without start-up or saving.
void RunMainLoop(int64_t first_pass);
void UpdateObjects();

// Called at the end of every main-loop pass, after the T test and before the quit test, with
// the pass's index from 0. For the runner's trace and replays; the game itself sets none.
void SetPassHook(std::function<void(int64_t pass)> hook);
