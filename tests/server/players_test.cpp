// Players' names and tokens, and the daily seed's days.
#include <gtest/gtest.h>

#include "server/daily.h"
#include "server/players.h"

TEST(Players, TokensAreCheckedOnlyAgainstTheirOwnHash) {
    ASSERT_TRUE(InitCrypto());
    const std::string token = NewToken();
    EXPECT_TRUE(IsToken(token));
    EXPECT_NE(token, NewToken());
    const std::string hash = HashToken(token);
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_EQ(hash.find(token), std::string::npos);
    EXPECT_TRUE(TokenMatches(token, hash));
    EXPECT_FALSE(TokenMatches(NewToken(), hash));
    EXPECT_FALSE(TokenMatches(token, "not a hash"));
    for (const char* bad : {"", "abc", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdeg"}) {
        EXPECT_FALSE(IsToken(bad)) << bad;
    }
    for (const char* bad : {"", "a b", "<b>", "a\"", "x\n", "0123456789012345678901234"}) EXPECT_FALSE(IsPlayerName(bad)) << bad;
    for (const char* good : {"a", "Ace_1.2-x", "012345678901234567890123"}) EXPECT_TRUE(IsPlayerName(good)) << good;
}

TEST(Daily, DaysAreCalendarDaysAndEachHasItsOwnSeed) {
    for (const char* day : {"2026-12-14", "2028-02-29", "2000-01-01"}) EXPECT_TRUE(IsDay(day)) << day;
    for (const char* day : {"2026-02-29", "2026-13-01", "2026-00-10", "2026-12-32", "2026-1-01", "26-12-14", "2026/12/14",
                            "2026-12-14x", ""}) {
        EXPECT_FALSE(IsDay(day)) << day;
    }
    EXPECT_EQ(DayOf(0), "1970-01-01");
    EXPECT_EQ(DayOf(1797249600), "2026-12-14");
    EXPECT_EQ(DailySeed("2026-12-14"), DailySeed("2026-12-14"));
    EXPECT_NE(DailySeed("2026-12-14"), DailySeed("2026-12-15"));
}
