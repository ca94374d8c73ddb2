// Fuzzes RestoreSnapshot: whatever a snapshot says, a refusal is one printable line and leaves the
// game as it was; a state it restores is one the game can run (a few passes of play, pause, the
// end of a run and the menu are played from it under AddressSanitizer and UndefinedBehaviorSanitizer)
// and that, taken again, gives the same snapshot.
#include <cstdint>
#include <string>

#include "platform/headless.h"
#include "shell/state.h"
#include "run/state/snapshot.h"
#include "shell/game.h"
#include "tests/fuzz/fuzz_check.h"

namespace {
constexpr int PASSES_PLAYED = 6;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static HeadlessPlatform* machine = [] {
        auto* headless = new HeadlessPlatform(0);
        headless->SetRecording(true);  // every draw call made, as in the window
        SetPlatform(headless);
        return headless;
    }();
    ResetGameGlobals();
    const std::string before = TakeSnapshot(0);
    const std::string text(reinterpret_cast<const char*>(data), size);
    int64_t pass = -1;
    std::string error;
    if (!RestoreSnapshot(text, pass, error)) {
        FUZZ_CHECK(IsOneLine(error), "error '%s'", error.c_str());
        FUZZ_CHECK(error.size() < 200, "error of %zu bytes", error.size());
        FUZZ_CHECK(pass == -1, "a refused snapshot set the pass");
        FUZZ_CHECK(TakeSnapshot(0) == before, "a refused snapshot changed the game");
        return 0;
    }
    const std::string restored = TakeSnapshot(pass);
    int64_t again = -1;
    FUZZ_CHECK(RestoreSnapshot(restored, again, error) && again == pass, "taken again: %s", error.c_str());
    FUZZ_CHECK(TakeSnapshot(pass) == restored, "taken again, a different snapshot");
    // Play on from it with no key held, then with fire and a move held: every path an object of
    // the state can take in a few passes (its update, hits, drawing).
    machine->ReleaseAllKeys();
    for (int i = 0; i < PASSES_PLAYED; ++i) {
        if (i == PASSES_PLAYED / 2) {
            machine->SetKey(KEY_Z, true);
            machine->SetKey(KEY_LEFT, true);
        }
        if (!RunPass(pass + 1 + i)) break;
    }
    machine->ReleaseAllKeys();
    return 0;
}
