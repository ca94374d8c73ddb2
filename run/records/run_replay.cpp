// Run replay headers: reading them strictly, writing them in one fixed order.
#include "run/records/run_replay.h"

#include <cstring>

#include "core/detmath.h"
#include "core/lines.h"
#include "core/numbers.h"
#include "run/records/key_script.h"
#include "world/stage_table.h"

const char* const GAME_VERSION = VANDREL_VERSION;
// Indexed by RunResult: the parser matches '# result' values against these and the writer prints
// them, so the order must stay RUN_CLEAR, RUN_OVER, RUN_LEFT, as in run_result_titles.
const char* const run_result_names[RUN_RESULT_COUNT] = {"clear", "over", "left"};
const char* const PRACTICE_FROM_STAGE = "stage";
const char* const run_result_titles[RUN_RESULT_COUNT] = {"GAME CLEAR", "GAME OVER", "LEFT"};

namespace {
// Each prefix keeps its trailing space, so the rest of a matching line begins right at its value.
const char* const START = "# start ";
const char* const SESSION = "# session ";
// Follows the session prefix: a session line starting with it carries best scores, and any other
// session line is read as a key line.
const char* const SESSION_BEST = "best ";
constexpr size_t MAX_WORD = 64;

// On failure value is left untouched; since max is never negative, the cast back to int64_t always
// fits.
bool ParseCount(const std::string& word, int64_t max, int64_t& value) {
    uint64_t read = 0;
    if (!ParseWholeNumber(word, static_cast<uint64_t>(max), read)) return false;
    value = static_cast<int64_t>(read);
    return true;
}

// Names and dates are shown on screen: plain printable words only.
bool IsWord(const std::string& word, const char* allowed) {
    // A word of 1 to MAX_WORD characters; anything else is refused before its characters are
    // looked at.
    if (word.empty() || word.size() > MAX_WORD) return false;
    for (char c : word) {
        // strchr finds the terminator too: a NUL byte must not pass as one of the allowed marks.
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  (c != '\0' && std::strchr(allowed, c) != nullptr);
        if (!ok) return false;
    }
    return true;
}

bool IsDate(const std::string& w) {
    // Each 'd' takes one ASCII digit and every other mark must match exactly; the ranges of the
    // digits themselves are not checked.
    static const char shape[] = "dddd-dd-ddTdd:dd:ddZ";
    // sizeof counts the terminator, so a date must be exactly the shape's 20 characters.
    if (w.size() != sizeof shape - 1) return false;
    for (size_t i = 0; i < w.size(); ++i) {
        if (shape[i] == 'd' ? (w[i] < '0' || w[i] > '9') : w[i] != shape[i]) return false;
    }
    return true;
}
}  // namespace

bool ParseRunHeader(const std::string& text, RunInfo& info, std::string& error) {
    // Starts from defaults so nothing from an earlier parse into the same info survives.
    info = RunInfo();
    enum { STAGE, RESULT, SCORE, PASSES, DATE, RECORD, FIELD_COUNT };
    static const char* const names[FIELD_COUNT] = {"stage", "result", "score", "passes", "date", "record"};
    // One flag per field: a second line with the same name is refused, and a missing one is caught
    // after the loop.
    bool seen[FIELD_COUNT] = {};
    bool start_open = false, start_closed = false;
    KeyScriptReader session_keys;  // checks the session's key lines as a key script would
    // Line 1 is the replay's first line, read by its own reader; a line's closing CR is dropped.
    int line_no = 0;
    // Returning true goes on to the next line; returning false stops the walk, with error already
    // set by fail.
    const LineHandler header_line = [&](const std::string& whole, std::string&) {
        if (++line_no == 1) return true;
        std::string line = whole;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(line_no) + ": " + why;
            return false;
        };
        // Start lines pile up in order, prefix stripped and a newline added, so info.start becomes
        // the snapshot text; the line 'end' closes it, and any start line after that is refused.
        if (line.compare(0, std::strlen(START), START) == 0) {
            if (start_closed) return fail("a second start snapshot");
            start_open = true;
            std::string rest = line.substr(std::strlen(START));
            info.start += rest + "\n";
            if (rest == "end") start_closed = true;
            return true;
        }
        if (line.compare(0, std::strlen(SESSION), SESSION) == 0) {
            std::string rest = line.substr(std::strlen(SESSION));
            if (rest.compare(0, std::strlen(SESSION_BEST), SESSION_BEST) == 0) {
                if (info.has_session) return fail("'session best' is given twice");
                info.has_session = true;
                std::string values = rest.substr(std::strlen(SESSION_BEST));
                size_t from = 0;
                // Every value but the last must be followed by a space and the last must end the
                // line: one value too few finds no space before the last stage, one too many
                // leaves a space after it.
                for (int stage = 0; stage < STAGE_COUNT; ++stage) {
                    size_t gap = values.find(' ', from);
                    if ((gap == std::string::npos) != (stage == STAGE_COUNT - 1)) {
                        return fail("expected '# session best' and " + std::to_string(STAGE_COUNT) + " scores");
                    }
                    if (gap == std::string::npos) gap = values.size();
                    int64_t best = 0;
                    // Capped at INT_MAX, so the cast to int below cannot overflow.
                    if (!ParseCount(values.substr(from, gap - from), 2147483647, best)) {
                        return fail("bad score in 'session best'");
                    }
                    info.session_best.push_back(static_cast<int>(best));
                    from = gap + 1;
                }
                return true;
            }
            std::string why;
            // Any other session line is checked by the key script reader, which sees the lines in
            // file order; only the part of its reason after the first ': ' is kept.
            if (!session_keys.Line(rest, why)) return fail("session keys: " + why.substr(why.find(": ") + 2));
            // Stored one line per newline, so session_keys reads back as a key script text.
            info.session_keys += rest + "\n";
            return true;
        }
        // Lines without the '# ' prefix are passed over, not refused.
        if (line.size() < 2 || line[0] != '#' || line[1] != ' ') return true;
        size_t space = line.find(' ', 2);
        std::string name = line.substr(2, space == std::string::npos ? std::string::npos : space - 2);
        // The name runs to the first space after '# ' and the value is everything after it; with
        // no space the value is empty.
        std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        int64_t number = 0;
        if (name == "practice") {
            size_t gap = value.find(' ');
            // The value is SOURCE PASS, split at its first space; info.practice being set already
            // means a second practice line, which is refused too.
            if (info.practice || gap == std::string::npos || !IsWord(value.substr(0, gap), "._-+") ||
                !ParseCount(value.substr(gap + 1), INT64_C(1) << 62, info.source_pass)) {
                return fail("expected '# practice REPLAY PASS' once");
            }
            info.practice = true;
            info.source = value.substr(0, gap);
            return true;
        }
        if (name == "assists") {
            // has_assists catches a second assists line; the value's own layout is left to
            // ParseAssistsLineValue.
            if (info.has_assists || !ParseAssistsLineValue(value, info.practice_lives, info.assists)) {
                return fail("expected '# assists lives N speed P invincible yes|no hitbox yes|no' once");
            }
            info.has_assists = true;
            return true;
        }
        int field = -1;
        for (int i = 0; i < FIELD_COUNT; ++i) {
            if (name == names[i]) field = i;
        }
        if (field < 0) return true;  // check, end and comments
        if (seen[field]) return fail("'" + name + "' is given twice");
        seen[field] = true;
        bool ok = true;
        switch (field) {
            case STAGE:
                // A stage index from 0 to STAGE_COUNT - 1.
                ok = ParseCount(value, STAGE_COUNT - 1, number);
                info.stage = static_cast<int>(number);
                break;
            case RESULT:
                // Only an exact match with one of the result names is accepted.
                ok = false;
                for (int r = 0; r < RUN_RESULT_COUNT; ++r) {
                    if (value == run_result_names[r]) {
                        info.result = static_cast<RunResult>(r);
                        ok = true;
                    }
                }
                break;
            case SCORE:
                ok = ParseCount(value, 2147483647, number);
                info.score = static_cast<int>(number);
                break;
            case PASSES: ok = ParseCount(value, INT64_C(1) << 62, info.passes); break;
            case DATE:
                ok = IsDate(value);
                // The value is stored even when it is refused; the fail below stops the parse
                // anyway.
                info.date = value;
                break;
            case RECORD:
                ok = value == "yes" || value == "no";
                info.record = value == "yes";
                break;
        }
        if (!ok) return fail("bad value for '" + name + "'");
            return true;
    };
    // The replay reader has bounded every line already.
    std::string unused;
    // A limit one past the text's length lets no line go over it here.
    if (!ForEachLineOfText(text, text.size() + 1, header_line, unused)) return false;
    // All six named fields are required; practice, assists and session lines are optional.
    for (int i = 0; i < FIELD_COUNT; ++i) {
        if (!seen[i]) {
            error = std::string("the header has no '") + names[i] + "' line";
            return false;
        }
    }
    if (!start_open || !start_closed) {
        error = "the start snapshot is missing or cut short";
        return false;
    }
    if (!info.session_keys.empty() && !info.has_session) {
        error = "session keys without the session's 'session best' line";
        return false;
    }
    // These cross-field rules can only be checked once every line has been read.
    if (info.practice && info.record) {
        error = "a practice run cannot be a record";
        return false;
    }
    // Only a practice run begun from the stage list, with no session, may carry assists: the same
    // case for which RunReplayText writes format 5.
    if (info.has_assists && (!info.practice || info.source != PRACTICE_FROM_STAGE || info.has_session)) {
        error = "assists belong to a practice run begun from the stage list ('# practice stage CLOCK')";
        return false;
    }
    // The snapshot's second line says which pass it was taken after: the run starts one later.
    const char* const PASS = "pass ";
    // A closed snapshot holds at least one newline, so second is the start of its second line.
    const size_t second = info.start.find('\n') + 1;
    const char* p = info.start.c_str() + second + std::strlen(PASS);
    const char* const end = info.start.c_str() + info.start.size();
    uint64_t before = 0;
    if (info.start.compare(second, std::strlen(PASS), PASS) != 0 ||
        !ReadDigits(p, end, UINT64_C(1) << 62, before, 16) || p == end || *p != '\n') {
        error = "the start snapshot does not say its pass";
        return false;
    }
    info.first_pass = static_cast<int64_t>(before) + 1;
    return true;
}

std::string RunReplayText(const RunInfo& info, uint32_t seed, const std::string& body, int64_t end) {
    // Assists are tested first, so a practice run with assists is written as format 5 whatever
    // else it carries.
    const int format =
        info.has_assists ? PRACTICE_REPLAY_FORMAT : info.has_session ? SESSION_RUN_REPLAY_FORMAT : RUN_REPLAY_FORMAT;
    std::string text = "# vandrel replay " + std::to_string(format) + " game " + info.game_version +
                       " math " + std::to_string(DETMATH_VERSION) + " seed " + std::to_string(seed) + "\n";
    // Header fields go out in one fixed order; the parser accepts any order, so this order only
    // makes the output the same for the same info.
    text += "# stage " + std::to_string(info.stage) + "\n";
    text += std::string("# result ") + run_result_names[info.result] + "\n";
    text += "# score " + std::to_string(info.score) + "\n";
    text += "# passes " + std::to_string(info.passes) + "\n";
    text += "# date " + info.date + "\n";
    text += std::string("# record ") + (info.record ? "yes" : "no") + "\n";
    if (info.practice) text += "# practice " + info.source + " " + std::to_string(info.source_pass) + "\n";
    if (info.has_assists) text += "# assists " + AssistsLineValue(info.practice_lives, info.assists) + "\n";
    if (info.has_session) {
        text += SESSION;
        text += SESSION_BEST;
        // Scores joined by single spaces, the exact shape the parser's gap scan requires.
        for (size_t i = 0; i < info.session_best.size(); ++i) {
            text += (i == 0 ? "" : " ") + std::to_string(info.session_best[i]);
        }
        text += "\n";
        size_t from = 0;
        // Each stored key line gets the session prefix back; a last line without a newline is
        // still written as one whole line.
        while (from < info.session_keys.size()) {
            size_t line_end = info.session_keys.find('\n', from);
            if (line_end == std::string::npos) line_end = info.session_keys.size();
            text += SESSION + info.session_keys.substr(from, line_end - from) + "\n";
            from = line_end + 1;
        }
    }
    size_t pos = 0;
    // Each snapshot line gets the start prefix back, so parsing this text rebuilds info.start
    // exactly when it ends in a newline.
    while (pos < info.start.size()) {
        size_t line_end = info.start.find('\n', pos);
        if (line_end == std::string::npos) line_end = info.start.size();
        text += START + info.start.substr(pos, line_end - pos) + "\n";
        pos = line_end + 1;
    }
    // The body is appended as given, then the end line with the pass the run ended at.
    return text + body + "# end " + std::to_string(end) + "\n";
}
