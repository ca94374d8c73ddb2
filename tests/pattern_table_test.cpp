// The fire pattern table: the entries past the catalogue fire nothing.
#include "tests/pattern_harness.h"

namespace {
using namespace pattern_test;

TEST(PatternTable, EntriesPastTheCatalogueCreateNothingAndDrawNothing) {
    for (int pattern = FIRE_PATTERN_COUNT; pattern < FIRE_PATTERN_TABLE_SIZE; ++pattern) {
        EXPECT_TRUE(FireOverLife(pattern, STANDARD_SCENE).empty()) << "pattern " << pattern;
    }
}

// An off-by-one in the table would leave the last pattern silent or the first empty entry firing.
TEST(PatternTable, EveryCataloguePatternFiresWithinTwoHundredFrames) {
    for (int pattern = 0; pattern < FIRE_PATTERN_COUNT; ++pattern) {
        std::vector<Firing> firings = FireOverLife(pattern, STANDARD_SCENE);
        ASSERT_FALSE(firings.empty()) << "pattern " << pattern;
        EXPECT_FALSE(firings.front().made.empty()) << "pattern " << pattern;
    }
}
}  // namespace
