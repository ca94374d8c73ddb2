// The replay browser: the kept runs listed, watched, deleted, and taken over from.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

constexpr uint8_t KEY_REPLAYS = 0x13;  // R on the stage-select menu

struct TakeOver {
    bool taken = false;
    std::string source;  // the replay's path
    int64_t pass = 0;    // the replay's pass the game now stands after
};

// Runs the browser on the window until Escape. The game is put back as it was, unless the player
// took over from a replay: then it stands where the viewer stopped.
TakeOver BrowseReplays(Platform& window, const std::string& folder);

// Back from a practice run: the viewer of the replay it came from, standing where it was taken
// over. As the browser, the game is put back as it was unless the player takes over again.
TakeOver ReturnToReplay(Platform& window, const std::string& path, int64_t pass);
