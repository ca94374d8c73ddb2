// Players' names, keys and tokens, and the daily boards' days, seeds and rule.
#include <gtest/gtest.h>

#include "server/daily.h"
#include "server/players.h"

TEST(Players, TokensAreCheckedOnlyAgainstTheirOwnHash) {
    // Asserted first, so that no token check runs if it fails.
    ASSERT_TRUE(InitCrypto());
    const std::string token = NewToken();
    EXPECT_TRUE(IsToken(token));
    EXPECT_NE(token, NewToken());
    const std::string hash = HashToken(token);
    // rfind at position 0 checks that the hash begins with the Argon2id prefix; the token itself
    // must not appear in the hash.
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_EQ(hash.find(token), std::string::npos);
    EXPECT_TRUE(TokenMatches(token, hash));
    EXPECT_FALSE(TokenMatches(NewToken(), hash));
    EXPECT_FALSE(TokenMatches(token, "not a hash"));
    // The last bad token has the full length but ends in g, so every character must be a hex
    // digit, not just the length right.
    for (const char* bad : {"", "abc", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdeg"}) {
        EXPECT_FALSE(IsToken(bad)) << bad;
    }
    // Names are 1 to 24 characters of letters, digits, underscore, dot and hyphen: the
    // 25-character string is refused here and its 24-character neighbour is accepted below.
    for (const char* bad : {"", "a b", "<b>", "a\"", "x\n", "0123456789012345678901234"}) EXPECT_FALSE(IsPlayerName(bad)) << bad;
    for (const char* good : {"a", "Ace_1.2-x", "012345678901234567890123"}) EXPECT_TRUE(IsPlayerName(good)) << good;
}

TEST(Players, EveryCaseOfANameHasOneKey) {
    // NameKey lowercases, so names that differ only in case share one key, while other characters,
    // such as 1 and l, stay distinct.
    EXPECT_EQ(NameKey("Ace_1.2-X"), "ace_1.2-x");
    EXPECT_EQ(NameKey("ACE"), NameKey("ace"));
    EXPECT_EQ(NameKey("aCe"), NameKey("Ace"));
    EXPECT_NE(NameKey("ace"), NameKey("ace_"));
    EXPECT_NE(NameKey("ace1"), NameKey("acel"));
}

TEST(Daily, DaysAreCalendarDaysAndEachHasItsOwnSeed) {
    // A leap day passes only in a leap year, including a century divisible by 400. Month and day
    // must lie in range, parts must be zero-padded and joined by hyphens, and nothing may follow.
    for (const char* day : {"2026-12-14", "2028-02-29", "2000-01-01"}) EXPECT_TRUE(IsDay(day)) << day;
    for (const char* day : {"2026-02-29", "2026-13-01", "2026-00-10", "2026-12-32", "2026-1-01", "26-12-14", "2026/12/14",
                            "2026-12-14x", ""}) {
        EXPECT_FALSE(IsDay(day)) << day;
    }
    EXPECT_EQ(DayOf(0), "1970-01-01");
    EXPECT_EQ(DayOf(1797249600), "2026-12-14");
    int64_t at = 0;
    ASSERT_TRUE(ParseTime("2026-12-14T00:00:00Z", at));
    EXPECT_EQ(at, 1797206400);
    // ParseTime needs the T separator and the Z suffix, and refuses hour 24, minute 60 and a day
    // the month lacks.
    for (const char* bad : {"2026-12-14 00:00:00Z", "2026-12-14T24:00:00Z", "2026-02-30T00:00:00Z", "2026-12-14T00:00:00",
                            "2026-12-14T00:60:00Z", ""}) {
        EXPECT_FALSE(ParseTime(bad, at)) << bad;
    }
}

TEST(Daily, SeedsNeedTheServersSecret) {
    // The seed is repeatable for the same day and secret and changes when either one changes.
    EXPECT_EQ(DailySeed("2026-12-14", "s1"), DailySeed("2026-12-14", "s1"));
    EXPECT_NE(DailySeed("2026-12-14", "s1"), DailySeed("2026-12-15", "s1"));
    EXPECT_NE(DailySeed("2026-12-14", "s1"), DailySeed("2026-12-14", "s2"));
    // Not the public arithmetic of the first daily boards (SHA-256 of the text alone), nor the
    // HMAC under an empty secret.
    EXPECT_NE(DailySeed("2026-12-14", "s1"), 0xfe4335c0u);
    EXPECT_NE(DailySeed("2026-12-14", "s1"), DailySeed("2026-12-14", ""));
    const int64_t noon = 1797249600;  // 2026-12-14T12:00:00Z
    EXPECT_TRUE(DayHasBegun("2026-12-14", noon));
    EXPECT_TRUE(DayHasBegun("2026-12-13", noon));
    EXPECT_FALSE(DayHasBegun("2026-12-15", noon));
    EXPECT_FALSE(DayHasBegun("2026-12-15", 1797292799));  // a second before midnight
    // 1797292800 is 43200 s, twelve hours, after noon: the next midnight, the first second of the
    // following day.
    EXPECT_TRUE(DayHasBegun("2026-12-15", 1797292800));
    // A text that is not a day never counts as begun.
    EXPECT_FALSE(DayHasBegun("tomorrow", noon));
}

TEST(Daily, ARunCountsOnTheDayItWasReceivedWithAGraceAfterMidnight) {
    const std::string secret = "the server's";
    const int64_t d14 = DailySeed("2026-12-14", secret), d15 = DailySeed("2026-12-15", secret);
    // The first minute past the grace, built from DAILY_GRACE_SECONDS. to_string adds no leading
    // zero, so this is a well-formed time only while the grace is between ten and fifty-nine
    // minutes.
    const std::string grace_end = "2026-12-15T00:" + std::to_string(DAILY_GRACE_SECONDS / 60) + ":00Z";
    const struct {
        int64_t seed;
        std::string received;
        const char* day;
    } cases[] = {
        {d14, "2026-12-14T00:00:00Z", "2026-12-14"},
        {d14, "2026-12-14T23:59:59Z", "2026-12-14"},
        {d14, "2026-12-15T00:00:00Z", "2026-12-14"},  // in the grace
        {d14, "2026-12-15T00:14:59Z", "2026-12-14"},
        {d14, grace_end, ""},                          // the grace is over
        {d14, "2026-12-16T00:05:00Z", ""},             // two days on
        {d14, "2026-12-13T23:59:59Z", ""},             // before its day (the seed was not yet told)
        {d15, "2026-12-15T00:05:00Z", "2026-12-15"},
        {d15, "2026-12-14T23:59:00Z", ""},
        {d14 ^ 1, "2026-12-14T12:00:00Z", ""},         // not a daily seed
        {d14, "2026-12-14", ""},                       // not a time as the server writes it
    };
    // BoardDay gives the day whose seed matches, as long as the run was received on that day or
    // within the grace after it. Otherwise it returns an empty string, including for a flipped low
    // bit or a time with no clock part.
    for (const auto& c : cases) EXPECT_EQ(BoardDay(c.seed, c.received, secret), c.day) << c.received;
    // The same seed checked under another secret matches no day.
    EXPECT_EQ(BoardDay(d14, "2026-12-14T12:00:00Z", "another server's"), "");
}
