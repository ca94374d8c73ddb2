// The fire pattern table: patterns 0 to 80 by number, then entries that fire nothing.
#include "fire/patterns.h"

#include "fire/pattern_catalogue.h"

namespace {
void FireNothing(ENEMY_BODY&) {}
}  // namespace

// constexpr so that the checks below can read it; the header's extern declaration keeps it
// visible to the enemies.
constexpr FirePattern fire_pattern_table[FIRE_PATTERN_TABLE_SIZE] = {
    Pattern0, Pattern1, Pattern2, Pattern3, Pattern4, Pattern5, Pattern6, Pattern7, Pattern8,
    Pattern9, Pattern10, Pattern11, Pattern12, Pattern13, Pattern14, Pattern15, Pattern16, Pattern17,
    Pattern18, Pattern19, Pattern20, Pattern21, Pattern22, Pattern23, Pattern24, Pattern25, Pattern26,
    Pattern27, Pattern28, Pattern29, Pattern30, Pattern31, Pattern32, Pattern33, Pattern34, Pattern35,
    Pattern36, Pattern37, Pattern38, Pattern39, Pattern40, Pattern41, Pattern42, Pattern43, Pattern44,
    Pattern45, Pattern46, Pattern47, Pattern48, Pattern49, Pattern50, Pattern51, Pattern52, Pattern53,
    Pattern54, Pattern55, Pattern56, Pattern57, Pattern58, Pattern59, Pattern60, Pattern61, Pattern62,
    Pattern63, Pattern64, Pattern65, Pattern66, Pattern67, Pattern68, Pattern69, Pattern70, Pattern71,
    Pattern72, Pattern73, Pattern74, Pattern75, Pattern76, Pattern77, Pattern78, Pattern79, Pattern80,
    FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing,
    FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing, FireNothing,
    FireNothing, FireNothing, FireNothing, FireNothing, FireNothing,
};

namespace {
// Patterns first, then only FireNothing up to the last entry: a short initializer list would leave
// null entries at the end, and a missing or extra pattern shifts FireNothing to the wrong place.
// Only FireNothing, defined here, is compared: the sanitizer build cannot compare the addresses of
// functions defined elsewhere in a constant expression.
constexpr bool CatalogueThenNothing() {
    for (int n = 0; n < FIRE_PATTERN_TABLE_SIZE; ++n) {
        if ((fire_pattern_table[n] == FireNothing) != (n >= FIRE_PATTERN_COUNT)) return false;
    }
    return true;
}

static_assert(CatalogueThenNothing(), "patterns 0 ... 80, then entries that fire nothing to the end");
}  // namespace
