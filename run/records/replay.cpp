// Replay file reading and writing.
#include "run/records/replay.h"

#include "core/atomic_file.h"
#include "core/detmath.h"
#include "core/lines.h"
#include "core/numbers.h"

#include <algorithm>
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
const char* const HEADER_2 = "line 1: expected '# vandrel replay 2 game VERSION math M seed N'";
constexpr size_t MAX_VERSION_LENGTH = 32;

// Blanks, then a number: the replay's fields are separated by spaces or tabs.
bool ParseNumber(const char*& p, uint64_t max, uint64_t& value, int base = 10) {
    while (*p == ' ' || *p == '\t') ++p;
    return ReadDigits(p, p + std::strlen(p), max, value, base);
}

bool AtLineEnd(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
    return *p == '\0';
}

// The word after spaces, if it is the given one.
bool Word(const char*& p, const char* word) {
    while (*p == ' ') ++p;
    const size_t length = std::strlen(word);
    if (std::strncmp(p, word, length) != 0 || (p[length] != ' ' && p[length] != '\0')) return false;
    p += length;
    return true;
}

// A version such as 1.1.0 or 1.2.0~rc1: letters, digits and . + ~ -, at most 32 of them.
bool ParseVersion(const char*& p, std::string& version) {
    auto in_version = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '~' || c == '-';
    };
    while (*p == ' ') ++p;
    const char* start = p;
    while (in_version(*p)) ++p;
    version.assign(start, p);
    return !version.empty() && version.size() <= MAX_VERSION_LENGTH;
}
}  // namespace

namespace {
// The header, then each line both as a key script line and as a check or end line.
class ReplayReader {
public:
    explicit ReplayReader(Replay& replay) : replay_(replay) {}

    bool Line(const std::string& line, std::string& error) {
        ++line_no_;
        if (line_no_ == 1) return Header(line, error);
        if (!keys_.Line(line, error)) return false;
        // A run replay's header and start snapshot are read at the end; other lines only hold
        // their place, so its errors name the right line.
        if (IsRunReplayFormat(replay_.format)) {
            if (line.compare(0, 2, "# ") == 0 && line.compare(0, 8, "# check ") != 0) run_text_ += line;
            run_text_ += '\n';
        }
        const char* q = line.c_str();
        auto fail = [&](const char* why) {
            error = "line " + std::to_string(line_no_) + ": " + why;
            return false;
        };
        uint64_t pass = 0, value = 0;
        if (line.compare(0, 8, "# check ") == 0) {
            q += 8;
            if (!ParseNumber(q, UINT64_C(1) << 62, pass) || !ParseNumber(q, UINT64_MAX, value, 16) || !AtLineEnd(q)) {
                return fail("expected '# check PASS DIGEST'");
            }
            if (!replay_.checks.empty() && static_cast<int64_t>(pass) <= replay_.checks.back().pass) {
                return fail("check passes must increase");
            }
            replay_.checks.push_back({static_cast<int64_t>(pass), value});
        } else if (line.compare(0, 9, "# rewind ") == 0) {
            q += 9;
            if (!ParseNumber(q, UINT64_C(1) << 62, pass) || !ParseNumber(q, UINT64_C(1) << 62, value) || !AtLineEnd(q)) {
                return fail("expected '# rewind PASS TO'");
            }
            if (!replay_.rewinds.empty() && static_cast<int64_t>(pass) <= replay_.rewinds.back().pass) {
                return fail("rewind passes must increase");
            }
            replay_.rewinds.push_back({static_cast<int64_t>(pass), static_cast<int64_t>(value)});
        } else if (line.compare(0, 6, "# end ") == 0) {
            q += 6;
            if (!ParseNumber(q, UINT64_C(1) << 62, pass) || !AtLineEnd(q)) return fail("expected '# end PASSES'");
            replay_.passes = static_cast<int64_t>(pass);
        }
        return true;
    }

    // False when the text ended before its header, or its length does not hold.
    bool Finish(std::string& error) {
        replay_.keys = keys_.Take();
        if (line_no_ == 0) return Header("", error);
        if (IsRunReplayFormat(replay_.format)) {
            if (!ParseRunHeader(run_text_, replay_.run, error)) return false;
            if (replay_.format == SESSION_RUN_REPLAY_FORMAT && !replay_.run.has_session) {
                error = "a format 4 run replay must have its session's '# session best' line";
                return false;
            }
            replay_.run.game_version = replay_.game_version;
            // Assists and rewinds are format 5's alone: a game that cannot play them refuses the
            // file by its format instead of going astray.
            if ((replay_.format == PRACTICE_REPLAY_FORMAT) != replay_.run.has_assists) {
                error = replay_.format == PRACTICE_REPLAY_FORMAT ? "a format 5 run replay must have its '# assists' line"
                                                                 : "'# assists' is format 5's";
                return false;
            }
        }
        if (!replay_.rewinds.empty() && replay_.format != PRACTICE_REPLAY_FORMAT) {
            error = "'# rewind' is format 5's";
            return false;
        }
        return CheckLength(error) && CheckRewinds(error);
    }

private:
    // How long a replay plays is what its file says, so it must agree with the rest of the file:
    // every key and check inside it, a check at least every REPLAY_CHECK_INTERVAL passes from its
    // first pass to its last (as the game writes them), and a run's end where its header says.
    // A file can then only ask for passes in proportion to its size, each of them checked.
    bool CheckLength(std::string& error) {
        const int64_t end = replay_.passes;
        if (end < 0) {
            error = "the replay has no '# end' line";
            return false;
        }
        const bool run = IsRunReplayFormat(replay_.format);
        const int64_t first = run ? replay_.run.first_pass : 0;
        if (run && end != first + replay_.run.passes) {
            error = "'# end " + std::to_string(end) + "' is not where the run's " + std::to_string(replay_.run.passes) +
                    " passes end";
            return false;
        }
        if (!replay_.keys.lines.empty() && replay_.keys.lines.back().pass >= end) {
            error = "a key line for pass " + std::to_string(replay_.keys.lines.back().pass) + " is past the end";
            return false;
        }
        int64_t checked = first - 1;
        for (const ReplayCheck& check : replay_.checks) {
            if (check.pass >= end || check.pass < first) {
                error = "a check at pass " + std::to_string(check.pass) + " is outside the replay";
                return false;
            }
            if (check.pass - checked > REPLAY_CHECK_INTERVAL) break;
            checked = check.pass;
        }
        if (end - 1 - checked > REPLAY_CHECK_INTERVAL) {
            error = "no check between passes " + std::to_string(checked + 1) + " and " +
                    std::to_string(std::min(end - 1, checked + 2 * REPLAY_CHECK_INTERVAL));
            return false;
        }
        return true;
    }

    // Each rewind goes back from a pass of the run to a keyframe before it.
    bool CheckRewinds(std::string& error) {
        const int64_t start = replay_.run.first_pass - 1;
        for (const ReplayRewind& rewind : replay_.rewinds) {
            if (rewind.pass <= replay_.run.first_pass || rewind.pass >= replay_.passes || rewind.to < start ||
                rewind.to >= rewind.pass || (rewind.to - start) % REWIND_KEYFRAME_PASSES != 0) {
                error = "the rewind before pass " + std::to_string(rewind.pass) + " does not go back to a keyframe of the run";
                return false;
            }
        }
        return true;
    }

    bool Header(const std::string& first, std::string& error) {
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
        if (format < 1 || format > NEWEST_REPLAY_FORMAT) {
            error = "replay format version " + std::to_string(format) + " is not supported (this game reads versions 1 to " +
                    std::to_string(NEWEST_REPLAY_FORMAT) + ")";
            return false;
        }
        replay_.format = static_cast<int>(format);
        if (format >= 2 && !(Word(p, "game") && ParseVersion(p, replay_.game_version) && Word(p, "math") &&
                             ParseNumber(p, 1000000, math) && math > 0)) {
            error = HEADER_2;
            return false;
        }
        replay_.math_version = static_cast<int>(math);
        if (!Word(p, "seed") || !ParseNumber(p, 4294967295u, seed) || !AtLineEnd(p)) {
            error = format >= 2 ? HEADER_2 : "line 1: expected '# vandrel replay 1 seed N' with N from 0 to 4294967295";
            return false;
        }
        replay_.seed = static_cast<uint32_t>(seed);
        if (IsRunReplayFormat(replay_.format)) run_text_ = first + '\n';
        // The header is a comment to the key script.
        return keys_.Line(first, error);
    }

    Replay& replay_;
    KeyScriptReader keys_;
    int64_t line_no_ = 0;
    std::string run_text_;  // a run replay's first line, header and start snapshot
};
}  // namespace

bool ParseReplay(const std::string& text, Replay& replay, std::string& error) {
    replay = Replay();
    ReplayReader reader(replay);
    return ForEachLineOfText(
               text, MAX_REPLAY_LINE, [&](const std::string& line, std::string& why) { return reader.Line(line, why); },
               error) &&
           reader.Finish(error);
}

bool ReadReplayFile(const std::string& path, Replay& replay, std::string& error) {
    replay = Replay();
    ReplayReader reader(replay);
    if (!ForEachLineOfFile(
            path, MAX_SCRIPT_BYTES, MAX_REPLAY_LINE,
            [&](const std::string& line, std::string& why) { return reader.Line(line, why); }, error)) {
        return false;
    }
    if (reader.Finish(error)) return true;
    error = path + ": " + error;
    return false;
}

void ReplayRecorder::Append(int64_t pass, const std::string& line) {
    if (full_at_ >= 0) return;
    if (body_.size() + line.size() > max_body_) {
        full_at_ = pass;
        return;
    }
    body_ += line;
}

std::string ReplayWarning(const Replay& replay) {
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
    if (keys == last_keys_) return;
    last_keys_ = keys;
    std::string names = KeySetNames(keys);
    Append(pass, std::to_string(pass) + (names.empty() ? "" : " " + names) + "\n");
}

void ReplayRecorder::RecordCheck(int64_t pass, uint64_t digest) {
    char line[64];
    std::snprintf(line, sizeof line, "# check %" PRId64 " %016" PRIx64 "\n", pass, digest);
    // The check is taken at the end of its pass: a replay cut after it still holds the pass whole.
    Append(pass + 1, line);
}

void ReplayRecorder::RecordRewind(int64_t pass, int64_t to) {
    Append(pass, "# rewind " + std::to_string(pass) + " " + std::to_string(to) + "\n");
}

std::string ReplayRecorder::Text(uint32_t seed, int64_t passes) const {
    // A full recorder keeps the passes before the first line it had no room for.
    if (full_at_ >= 0 && full_at_ < passes) passes = full_at_;
    return std::string(HEADER) + std::to_string(REPLAY_FORMAT) + " game " VANDREL_VERSION " math " +
           std::to_string(DETMATH_VERSION) + " seed " + std::to_string(seed) + "\n" + body_ + "# end " +
           std::to_string(passes) + "\n";
}

bool WriteReplayFile(const std::string& path, const std::string& text, std::string& error) {
    if (WriteFileAtomically(path, text)) return true;
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
}
