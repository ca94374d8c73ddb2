// The program as a whole: options, the backend, the run, its trace and its replay.
#pragma once

#include <functional>
#include <memory>

#include "platform/platform.h"

using WindowFactory = std::function<std::unique_ptr<Platform>()>;

// Returns the process exit code. window_factory is null in builds without a window.
int RunVandrel(int argc, const char* const* argv, const WindowFactory& window_factory);

// Ends the program after the connection to the display died, or the player's session ended under
// it (why says which): best scores and the replay saved, one line said. Does not return.
void EndAfterDisplayLost(const char* why);
