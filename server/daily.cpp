// Daily seeds from SHA-256 of the day's date (libsodium).
#include "server/daily.h"

#include <sodium.h>

#include <ctime>

bool IsDay(const std::string& day) {
    static const char shape[] = "dddd-dd-dd";
    if (day.size() != sizeof shape - 1) return false;
    for (size_t i = 0; i < day.size(); ++i) {
        if (shape[i] == 'd' ? (day[i] < '0' || day[i] > '9') : day[i] != shape[i]) return false;
    }
    std::tm tm{};
    tm.tm_year = std::stoi(day.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(day.substr(5, 2)) - 1;
    tm.tm_mday = std::stoi(day.substr(8, 2));
    tm.tm_hour = 12;
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1) return false;
    // A day that does not exist (2026-02-30) comes back as another.
    const int year = tm.tm_year, month = tm.tm_mon, mday = tm.tm_mday;
    timegm(&tm);
    return tm.tm_year == year && tm.tm_mon == month && tm.tm_mday == mday;
}

std::string DayOf(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

uint32_t DailySeed(const std::string& day) {
    const std::string text = "vandrel daily " + day;
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return (uint32_t(hash[0]) << 24) | (uint32_t(hash[1]) << 16) | (uint32_t(hash[2]) << 8) | uint32_t(hash[3]);
}

const char* const BOARD_SECRET = "daily";

std::string BoardDay(int64_t seed, const std::string& received, const std::string&) {
    const std::string day = received.substr(0, 10);
    return IsDay(day) && seed == static_cast<int64_t>(DailySeed(day)) ? day : "";
}
