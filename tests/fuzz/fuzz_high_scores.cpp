// Fuzzes ParseHighScores against a plain model of scanf("%d") that stops at a value out of range,
// and checks that what SaveHighScores would write parses back whole.
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "world/high_scores.h"
#include "tests/fuzz/fuzz_check.h"

namespace {
constexpr int UNTOUCHED = 0x5EED;

// The model: white space, an optional sign, then digits read as a decimal string (so no overflow
// can happen here either) and compared with the int range.
int ModelParse(const std::string& text, int values[HIGH_SCORE_COUNT]) {
    size_t pos = 0;
    int read = 0;
    while (read < HIGH_SCORE_COUNT) {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
        bool negative = pos < text.size() && text[pos] == '-';
        if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
        std::string digits;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) digits += text[pos++];
        if (digits.empty()) return read;
        size_t first = digits.find_first_not_of('0');
        digits = first == std::string::npos ? "0" : digits.substr(first);
        const std::string limit = negative ? "2147483648" : "2147483647";
        if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit)) return read;
        long long magnitude = std::stoll(digits);
        values[read++] = static_cast<int>(negative ? -magnitude : magnitude);
    }
    return read;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int values[HIGH_SCORE_COUNT], model[HIGH_SCORE_COUNT];
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) values[i] = model[i] = UNTOUCHED;
    const int read = ParseHighScores(text, values);
    const int expected = ModelParse(text, model);
    FUZZ_CHECK(read == expected, "read %d values, the model %d", read, expected);
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        FUZZ_CHECK(values[i] == model[i], "value %d: %d, the model %d", i, values[i], model[i]);
    }

    // What the game writes for this table is read back whole.
    std::string written;
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) written += std::to_string(i < read ? values[i] : 0) + "\n";
    int again[HIGH_SCORE_COUNT];
    FUZZ_CHECK(ParseHighScores(written, again) == HIGH_SCORE_COUNT, "%s", written.c_str());
    for (int i = 0; i < read; ++i) FUZZ_CHECK(again[i] == values[i], "value %d", i);
    return 0;
}
