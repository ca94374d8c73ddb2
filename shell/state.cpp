// The reset: every field of the state's walk to zero, the lists emptied.
#include "shell/state.h"

#include <cstring>

#include "enemy/enemy.h"
#include "world/particles.h"
#include "world/practice.h"
#include "world/random.h"
#include "world/sound.h"

namespace {
// Zero for every field; the random stream is put back apart (ResetRandom).
struct Zero {
    void Line(const char*) {}
    void Stream() {}
    void Int(int& value, const Field&) { value = 0; }
    void Double(double& value, const Field&) { value = 0; }
    void Bytes(uint8_t* bytes, size_t n, const Field&) { std::memset(bytes, 0, n); }
};
}  // namespace

void ResetGameGlobals() {
    // InitGame clears the enemy fire and the shots but, like the game at start-up, not the
    // particles: a second run in the same process would inherit them.
    ClearEnemiesAndFire();
    ClearShots();
    particle_list.Clear();
    Zero zero;
    GlobalFields(zero);
    for (int& handle : sound_handles) handle = 0;
    sounds_loaded = false;
    SetHighScoreSaving(true);
    ClearSeedOverride();
    ResetRandom();
    EndPracticeAssists();
}
