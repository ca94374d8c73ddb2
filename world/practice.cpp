// The practice assists' state.
#include "world/practice.h"

bool practice_invincible = false;
std::vector<int> practice_hits;

void EndPracticeAssists() {
    practice_invincible = false;
    practice_hits.clear();
}
