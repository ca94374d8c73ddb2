// The fire pattern table (patterns are filled in as the catalogue grows).
#include "fire/patterns.h"

namespace {
void FireNothing(ENEMY_BODY&) {}
}  // namespace

const FirePattern fire_pattern_table[FIRE_PATTERN_TABLE_SIZE] = {
    FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing,
    FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing,
    FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing,
    FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing,
    FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing,
    FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing,
    FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing,
    FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing,
    FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing,
    FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing,
    FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing,
    FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing,
    FireNothing, FireNothing, FireNothing, FireNothing,
};
