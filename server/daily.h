// The daily board: each UTC day has a session seed only the server can compute before the day
// ends, and a run counts on the board of the day it was received (with a short grace after midnight).
#pragma once

#include <cstdint>
#include <string>

constexpr int64_t SECONDS_PER_DAY = 24 * 60 * 60;
// A session begun late on day D may send its run a little after midnight: a run with D's seed
// received this long into the next day still counts on D's board.
constexpr int64_t DAILY_GRACE_SECONDS = 15 * 60;
static_assert(DAILY_GRACE_SECONDS < SECONDS_PER_DAY / 2, "the grace is short beside the day");
// The name of the daily seeds' secret among the database's secrets (Store::Secret).
extern const char* const BOARD_SECRET;

// "2026-12-14" for a well-formed date (checked as a calendar day), else false.
bool IsDay(const std::string& day);
// The day of a time in seconds since 1970, UTC.
std::string DayOf(int64_t seconds);
// A time as the server writes it, "2026-12-14T18:45:01Z", in seconds since 1970; false for any other text.
bool ParseTime(const std::string& text, int64_t& seconds);
// The first four bytes of HMAC-SHA256("vandrel daily DAY") keyed with the server's secret, as the
// game's seed: without the secret nobody can compute a day's seed before the server tells it.
uint32_t DailySeed(const std::string& day, const std::string& secret);
// True when the day has begun at `now` (seconds since 1970), so its seed may be told.
bool DayHasBegun(const std::string& day, int64_t now);
// The day whose board a run with this seed counts on: the day it was received (a time as the
// server writes it), or the day before within the grace after midnight; "" when the seed is neither's.
std::string BoardDay(int64_t seed, const std::string& received, const std::string& secret);
