// Overflow-checked digit reading.
#include "core/numbers.h"

namespace {
int DigitValue(char c, int base) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

bool ReadDigits(const char*& p, const char* end, uint64_t max, uint64_t& value, int base) {
    const char* start = p;
    value = 0;
    for (int digit; p < end && (digit = DigitValue(*p, base)) >= 0; ++p) {
        // Checked before the step: the next digit could carry the value past 64 bits. A digit
        // above max (a one-digit max) would wrap max - digit round to a huge bound.
        if (static_cast<uint64_t>(digit) > max ||
            value > (max - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) {
            return false;
        }
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    return p > start;
}

bool ParseWholeNumber(const std::string& text, uint64_t max, uint64_t& value) {
    const char* p = text.data();
    const char* end = p + text.size();
    return ReadDigits(p, end, max, value) && p == end;
}
