// The wave table (waves are filled in as the catalogue grows).
#include "enemy/waves.h"

namespace {
void NoWave(int, int) {}
}  // namespace

const Wave wave_table[WAVE_SLOTS] = {
    NoWave, NoWave, NoWave, NoWave, NoWave, NoWave, NoWave, NoWave, NoWave, NoWave,
    NoWave, NoWave, NoWave, NoWave, NoWave, NoWave, NoWave, NoWave, NoWave, NoWave,
    NoWave, NoWave, NoWave, NoWave, NoWave, NoWave, NoWave, NoWave, NoWave, NoWave,
    NoWave, NoWave, NoWave, NoWave, NoWave, NoWave, NoWave, NoWave, NoWave, NoWave,
    NoWave, NoWave, NoWave, NoWave, NoWave, NoWave, NoWave, NoWave, NoWave, NoWave,
};
