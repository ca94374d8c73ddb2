// Daily seeds from HMAC-SHA256 of the day's date under the server's secret (libsodium), and the
// rule for which day's board a run counts on.
#include "server/daily.h"

#include <sodium.h>

#include <ctime>

// The name Store::Secret looks up for the daily seeds' secret; the header declares it extern and
// this defines it.
const char* const BOARD_SECRET = "daily";

namespace {
// Whether text has this shape: 'd' a digit, any other character itself.
bool Shaped(const std::string& text, const char* shape) {
    const std::string form = shape;
    // The length must match exactly, so "2026-1-05" fails before any character is read; where the
    // shape has 'd' only an ASCII digit passes.
    if (text.size() != form.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (form[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != form[i]) return false;
    }
    return true;
}

// Callers use it only after Shaped has passed, so the substring is all digits and std::stoi gets a
// plain number: Digits("2026-12-14", 5, 2) is 12.
int Digits(const std::string& text, size_t at, size_t count) { return std::stoi(text.substr(at, count)); }
}  // namespace

bool IsDay(const std::string& day) {
    if (!Shaped(day, "dddd-dd-dd")) return false;
    std::tm tm{};
    tm.tm_year = Digits(day, 0, 4) - 1900;
    tm.tm_mon = Digits(day, 5, 2) - 1;
    tm.tm_mday = Digits(day, 8, 2);
    tm.tm_hour = 12;
    // Month 00 or 13 and day 00 are caught here; a day past the month's end is left to timegm.
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1) return false;
    // A day that does not exist (2026-02-30) comes back as another.
    const int year = tm.tm_year, month = tm.tm_mon, mday = tm.tm_mday;
    // timegm normalises tm in place: 2026-02-30 becomes 2026-03-02, the fields no longer match
    // those saved above, and the day is refused. The returned time is not needed.
    timegm(&tm);
    return tm.tm_year == year && tm.tm_mon == month && tm.tm_mday == mday;
}

std::string DayOf(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    // "YYYY-MM-DD" is ten bytes and the terminator for any four-digit year.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

bool ParseTime(const std::string& text, int64_t& seconds) {
    // The date part goes through IsDay, so 2026-02-30T00:00:00Z is refused like any other non-day.
    if (!Shaped(text, "dddd-dd-ddTdd:dd:ddZ") || !IsDay(text.substr(0, 10))) return false;
    const int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
    // A second of 60 passes, and timegm carries it into the next minute.
    if (hour > 23 || minute > 59 || second > 60) return false;
    std::tm tm{};
    tm.tm_year = Digits(text, 0, 4) - 1900;
    tm.tm_mon = Digits(text, 5, 2) - 1;
    tm.tm_mday = Digits(text, 8, 2);
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    seconds = static_cast<int64_t>(timegm(&tm));
    return true;
}

uint32_t DailySeed(const std::string& day, const std::string& secret) {
    const std::string text = "vandrel daily " + day;
    crypto_auth_hmacsha256_state state;
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    crypto_auth_hmacsha256_final(&state, mac);
    // Big-endian: the first MAC byte becomes the seed's top eight bits.
    return (uint32_t(mac[0]) << 24) | (uint32_t(mac[1]) << 16) | (uint32_t(mac[2]) << 8) | uint32_t(mac[3]);
}

bool DayHasBegun(const std::string& day, int64_t now) {
    // Days written alike compare as text in calendar order.
    return IsDay(day) && day <= DayOf(now);
}

std::string BoardDay(int64_t seed, const std::string& received, const std::string& secret) {
    int64_t at = 0;
    if (!ParseTime(received, at)) return "";
    const std::string day = DayOf(at);
    // A run received at 2026-12-15T00:10:00Z is first tried against the seed of the 15th.
    if (seed == DailySeed(day, secret)) return day;
    // Fifteen minutes earlier is 2026-12-14T23:55, so the 14th's seed still counts; received at
    // 00:20, the earlier time falls on the 15th too, day_before equals day, and the second HMAC is
    // skipped.
    const std::string day_before = DayOf(at - DAILY_GRACE_SECONDS);
    if (day_before != day && seed == DailySeed(day_before, secret)) return day_before;
    return "";
}
