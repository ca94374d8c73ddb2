// Replay file reading and writing.
#include "run/replay.h"

#include "core/atomic_file.h"
#include "core/detmath.h"
#include "core/numbers.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

const char* const REPLAY_FILE = "last_replay.txt";

#ifndef VANDREL_VERSION
#error "the build defines VANDREL_VERSION, the game's version"
#endif

namespace {
const char* const HEADER = "# vandrel replay ";
// The single error given for any malformed header of format 2 or later, whichever field is wrong.
const char* const HEADER_2 = "line 1: expected '# vandrel replay 2 game VERSION math M seed N'";
constexpr size_t MAX_VERSION_LENGTH = 32;

// Blanks, then a number: the replay's fields are separated by spaces or tabs.
bool ParseNumber(const char*& p, uint64_t max, uint64_t& value, int base = 10) {
    while (*p == ' ' || *p == '\t') ++p;
    // Blanks are skipped here, so a number may follow the previous field after any mix of spaces
    // and tabs.
    return ReadDigits(p, p + std::strlen(p), max, value, base);
}

// Trailing blanks and a carriage return are allowed, so a file saved with CRLF line ends still
// parses.
bool AtLineEnd(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
    return *p == '\0';
}

// The word after spaces, if it is the given one.
bool Word(const char*& p, const char* word) {
    while (*p == ' ') ++p;
    const size_t length = std::strlen(word);
    // The word must end at a space or the end of the line, so "seeds" does not match "seed".
    if (std::strncmp(p, word, length) != 0 || (p[length] != ' ' && p[length] != '\0')) return false;
    p += length;
    return true;
}

// A version such as 1.1.0 or 1.2.0~rc1: letters, digits and . + ~ -, at most 32 of them.
bool ParseVersion(const char*& p, std::string& version) {
    auto in_version = [](char c) {
        // The cast to unsigned char keeps isalnum defined for bytes above 127.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '~' || c == '-';
    };
    while (*p == ' ') ++p;
    const char* start = p;
    while (in_version(*p)) ++p;
    version.assign(start, p);
    // Scanning stops at the first character outside the set, so in "1.1.0 math" it stops at the
    // space. Both an empty version and one longer than 32 characters are refused.
    return !version.empty() && version.size() <= MAX_VERSION_LENGTH;
}
}  // namespace

// The header line is read first, then the key script from the whole text, then the run header for
// the newest format, then the check and end lines. The replay is cleared first, so a failure
// leaves no fields from an earlier parse.
bool ParseReplay(const std::string& text, Replay& replay, std::string& error) {
    replay = Replay();
    size_t first_end = text.find('\n');
    std::string first = text.substr(0, first_end);
    if (first.compare(0, std::strlen(HEADER), HEADER) != 0) {
        error = "not a vandrel replay (the first line must be '# vandrel replay 2 game VERSION math M seed N')";
        return false;
    }
    const char* p = first.c_str() + std::strlen(HEADER);
    uint64_t format = 0, seed = 0, math = 0;
    if (!ParseNumber(p, 1000000, format)) {
        error = "line 1: the replay format version is missing";
        return false;
    }
    // Format 0 and any format newer than RUN_REPLAY_FORMAT are refused.
    if (format < 1 || format > RUN_REPLAY_FORMAT) {
        error = "replay format version " + std::to_string(format) + " is not supported (this game reads versions 1 to " +
                std::to_string(RUN_REPLAY_FORMAT) + ")";
        return false;
    }
    replay.format = static_cast<int>(format);
    // Format 1 has no game or math fields, so for it game_version stays empty and math stays 0.
    if (format >= 2 && !(Word(p, "game") && ParseVersion(p, replay.game_version) && Word(p, "math") &&
                         ParseNumber(p, 1000000, math) && math > 0)) {
        error = HEADER_2;
        return false;
    }
    replay.math_version = static_cast<int>(math);
    // The limit 4294967295 makes the seed fit the uint32_t below, and AtLineEnd refuses any text
    // after it.
    if (!Word(p, "seed") || !ParseNumber(p, 4294967295u, seed) || !AtLineEnd(p)) {
        error = format >= 2 ? HEADER_2 : "line 1: expected '# vandrel replay 1 seed N' with N from 0 to 4294967295";
        return false;
    }
    replay.seed = static_cast<uint32_t>(seed);

    if (!ParseKeyScript(text, replay.keys, error)) return false;
    if (replay.format == RUN_REPLAY_FORMAT) {
        if (!ParseRunHeader(text, replay.run, error)) return false;
        replay.run.game_version = replay.game_version;
    }

    // The check and end lines are comments to a key script; read them here.
    size_t start = first_end == std::string::npos ? text.size() : first_end + 1;
    for (int line_no = 2; start < text.size(); ++line_no) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // After the last line, start goes past text.size() and the loop stops. Lines other than
        // check and end lines are skipped here because ParseKeyScript has read them.
        start = end + 1;
        const char* q = line.c_str();
        auto fail = [&](const char* why) {
            error = "line " + std::to_string(line_no) + ": " + why;
            return false;
        };
        uint64_t pass = 0, value = 0;
        if (line.compare(0, 8, "# check ") == 0) {
            q += 8;
            // Capping the pass at 2^62 keeps the cast to int64_t non-negative. The digest is read
            // in base 16, matching the %016 hex that RecordCheck writes.
            if (!ParseNumber(q, UINT64_C(1) << 62, pass) || !ParseNumber(q, UINT64_MAX, value, 16) || !AtLineEnd(q)) {
                return fail("expected '# check PASS DIGEST'");
            }
            // Passes must strictly increase: 59 followed by 59 is refused, as is 119 followed by
            // 59.
            if (!replay.checks.empty() && static_cast<int64_t>(pass) <= replay.checks.back().pass) {
                return fail("check passes must increase");
            }
            replay.checks.push_back({static_cast<int64_t>(pass), value});
        } else if (line.compare(0, 6, "# end ") == 0) {
            q += 6;
            if (!ParseNumber(q, UINT64_C(1) << 62, pass) || !AtLineEnd(q)) return fail("expected '# end PASSES'");
            // When several end lines appear, the last one wins.
            replay.passes = static_cast<int64_t>(pass);
        }
    }
    return true;
}

std::string ReplayWarning(const Replay& replay) {
    // Format 1 is reported before any math version, since a format 1 file has no math version.
    if (replay.format == 1) {
        return "recorded before the game had its own sin, cos and atan2 (replay format 1), so its checks may fail";
    }
    if (replay.math_version != DETMATH_VERSION) {
        return "recorded with version " + std::to_string(replay.math_version) + " of the game's sin, cos and atan2 (this is " +
               std::to_string(DETMATH_VERSION) + "), so its checks may fail";
    }
    return "";
}

void ReplayRecorder::RecordKeys(int64_t pass, KeySet keys) {
    // A line is written only when the held keys change. Keys held from pass 10 until their release
    // at pass 21 give "10 NAMES" and then a bare "21". Because last_keys_ starts at 0, a run with
    // no keys held writes nothing until the first press.
    if (keys == last_keys_) return;
    last_keys_ = keys;
    std::string names = KeySetNames(keys);
    body_ += std::to_string(pass);
    if (!names.empty()) body_ += " " + names;
    body_ += "\n";
}

void ReplayRecorder::RecordCheck(int64_t pass, uint64_t digest) {
    char line[64];
    std::snprintf(line, sizeof line, "# check %" PRId64 " %016" PRIx64 "\n", pass, digest);
    body_ += line;
}

// VANDREL_VERSION is a string literal joined to " game " at compile time. The end line records the
// given pass count after the body.
std::string ReplayRecorder::Text(uint32_t seed, int64_t passes) const {
    return std::string(HEADER) + std::to_string(REPLAY_FORMAT) + " game " VANDREL_VERSION " math " +
           std::to_string(DETMATH_VERSION) + " seed " + std::to_string(seed) + "\n" + body_ + "# end " +
           std::to_string(passes) + "\n";
}

bool WriteReplayFile(const std::string& path, const std::string& text, std::string& error) {
    if (WriteFileAtomically(path, text)) return true;
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
}
