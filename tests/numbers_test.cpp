// The whole-number reader: digits only, every value up to max and none past it, whatever max is.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/numbers.h"

TEST(Numbers, EveryValueUpToMaxAndNonePast) {
    struct Case {
        std::string text;
        uint64_t max;
        bool ok;
        uint64_t value;
    } cases[] = {
        {"4", 4, true, 4},
        {"5", 4, false, 0},  // a single digit above a one-digit max
        {"9", 0, false, 0},
        {"0", 0, true, 0},
        {"10", 9, false, 0},
        {"42", 42, true, 42},
        {"43", 42, false, 0},
        {"18446744073709551615", UINT64_MAX, true, UINT64_MAX},
        {"18446744073709551616", UINT64_MAX, false, 0},
        {"", 10, false, 0},
        {"1 ", 10, false, 0},
        {"-1", 10, false, 0},
    };
    for (const Case& c : cases) {
        uint64_t value = 0;
        EXPECT_EQ(ParseWholeNumber(c.text, c.max, value), c.ok) << "'" << c.text << "' max " << c.max;
        if (c.ok) EXPECT_EQ(value, c.value) << c.text;
    }
}
