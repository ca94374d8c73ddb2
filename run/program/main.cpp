// Entry point: the game in its window, or the headless runner when asked.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "core/process_text.h"
#include "core/standard_fds.h"
#include "core/stop_signal.h"
#include "run/program/runner.h"

#ifdef VANDREL_WITH_SDL
#include "platform/sdl_display_loss.h"
#include "platform/sdl_platform.h"
#endif

namespace {
constexpr int EXIT_OUT_OF_MEMORY = 1;
}

int main(int argc, char** argv) {
    // Before anything opens a file: a closed standard stream would lend its number to the display
    // connection or the trace, and messages would be written into them.
    HoldStandardDescriptors();
    CatchStopSignals();
#ifdef VANDREL_WITH_SDL
    SetDisplayLostHandler(EndAfterDisplayLost);
    WindowFactory window = [] { return CreateSdlPlatform(); };
#else
    WindowFactory window;
#endif
    // Memory can run out anywhere (a replay's keyframes, a huge field): one line, never an abort.
    try {
        // The words as UTF-8, whatever the system's encoding (Windows gives them in UTF-16).
        const std::vector<std::string> words = ProgramArguments(argc, argv);
        std::vector<const char*> args;
        for (const std::string& word : words) args.push_back(word.c_str());
        args.push_back(nullptr);
        return RunVandrel(static_cast<int>(words.size()), args.data(), window);
    } catch (const std::bad_alloc&) {
        std::fputs("vandrel: out of memory; the game ends\n", stderr);
        return EXIT_OUT_OF_MEMORY;
    }
}
