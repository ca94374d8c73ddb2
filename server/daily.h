// The daily board: each UTC day has a session seed derived from its date alone.
#pragma once

#include <cstdint>
#include <string>

// "2026-12-14" for a well-formed date (checked as a calendar day), else false.
bool IsDay(const std::string& day);
// The day of a time in seconds since 1970, UTC.
std::string DayOf(int64_t seconds);
// The first four bytes of SHA-256("vandrel daily DAY"), as the game's seed: anyone can compute
// it, so the game can offer the day's session with no server at hand.
uint32_t DailySeed(const std::string& day);

// The name of the store's secret (Store::Secret) that the daily board's rules may use.
extern const char* const BOARD_SECRET;
// The day whose daily board a verified run counts on ("" for none): the day whose seed the run
// used, if it was received that day (UTC). received is the server's 2026-12-14T18:45:01Z.
std::string BoardDay(int64_t seed, const std::string& received, const std::string& secret);
