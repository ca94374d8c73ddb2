// The game's sin, cos and atan2: every published vector bit for bit, the symmetries, and no game
// source calling the C library's transcendental functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/detmath.h"

namespace {
uint64_t Bits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Equal bits, or both NaN (a NaN's sign and payload are not part of the definition).
bool Same(double a, double b) { return std::isnan(a) ? std::isnan(b) : Bits(a) == Bits(b); }

// The %a format prints a hex float that carries every mantissa bit, so a failure message shows the
// exact value in the notation the vector file uses.
std::string Hex(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

// One parsed vector; line is its line in the file, for messages, and y stays 0.0 for sin and cos.
struct Vector {
    int line;
    std::string function;
    double y;  // atan2 only
    double x;
    double expected;
};

// "sin X R", "cos X R", "atan2 Y X R" in hex floats; the one '#' line is a comment.
std::vector<Vector> ReadVectors() {
    // The path is built from VANDREL_SOURCE_DIR, so the working directory doesn't matter; a file
    // that cannot be opened gives no rows, which the size assertion in EveryVectorBitForBit then
    // reports.
    std::ifstream in(std::string(VANDREL_SOURCE_DIR) + "/tests/data/detmath_vectors.txt");
    std::vector<Vector> rows;
    std::string text;
    // line counts every line read, skipped ones too, so messages use the file's own numbering.
    for (int line = 1; std::getline(in, text); ++line) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream fields(text);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) words.push_back(word);
        // atan2 rows have four words (name, Y, X, R), and sin or cos rows have three; any other
        // shape or name is reported and dropped rather than parsed.
        const bool two = words.size() == 4 && words[0] == "atan2";
        if (!(two || (words.size() == 3 && (words[0] == "sin" || words[0] == "cos")))) {
            ADD_FAILURE() << "line " << line << " is not a vector: " << text;
            continue;
        }
        // The end pointer is discarded, so a word strtod cannot read becomes 0.0 instead of
        // failing the row.
        auto number = [](const std::string& word) { return std::strtod(word.c_str(), nullptr); };
        // For "atan2 Y X R" this takes y = words[1] and x = words[2]; for "sin X R" it takes y = 0
        // and x = words[1]; the expected result is always the last word.
        rows.push_back({line, words[0], two ? number(words[1]) : 0.0, number(words[two ? 2 : 1]),
                        number(words.back())});
    }
    return rows;
}

// Anything not sin or cos goes to vatan2, which holds because ReadVectors admits only the three
// names.
double Call(const Vector& v) {
    if (v.function == "sin") return vsin(v.x);
    if (v.function == "cos") return vcos(v.x);
    return vatan2(v.y, v.x);
}

std::string Describe(const Vector& v) {
    std::string call = v.function + "(" + (v.function == "atan2" ? Hex(v.y) + ", " : "") + Hex(v.x) + ")";
    return "line " + std::to_string(v.line) + ": " + call;
}
}  // namespace

TEST(DetMath, EveryVectorBitForBit) {
    const std::vector<Vector> rows = ReadVectors();
    // Asserting stops the test here when the file is short or missing, before any call is checked.
    ASSERT_EQ(rows.size(), 3000u) << "tests/data/detmath_vectors.txt is incomplete";
    int wrong = 0;
    for (const Vector& v : rows) {
        const double got = Call(v);
        if (Same(got, v.expected)) continue;
        // Only the first 20 mismatches get their own message; wrong still counts all of them for
        // the total below.
        if (++wrong <= 20) ADD_FAILURE() << Describe(v) << " gave " << Hex(got) << ", expected " << Hex(v.expected);
    }
    EXPECT_EQ(wrong, 0) << "vectors wrong (a fused multiply-add or a reordered expression changes the bits)";
}

// Rounding to nearest is symmetric, so the odd and even symmetries hold bit for bit.
TEST(DetMath, SymmetriesHoldBitForBitOnEveryVector) {
    for (const Vector& v : ReadVectors()) {
        if (v.function == "atan2") {
            if (!std::isnan(v.y)) {
                // atan2 is odd in y; comparing through Same also catches a zero result with the
                // wrong sign.
                EXPECT_TRUE(Same(vatan2(-v.y, v.x), -vatan2(v.y, v.x))) << Describe(v);
            }
        } else {
            // sin is odd and cos is even in x, checked on every sin or cos input whichever
            // function the row named.
            EXPECT_TRUE(Same(vsin(-v.x), -vsin(v.x))) << Describe(v);
            EXPECT_TRUE(Same(vcos(-v.x), vcos(v.x))) << Describe(v);
        }
    }
}

namespace {
// Calls of the C library's transcendental functions, in code with comments and strings removed.
const std::regex LIBRARY_CALL(
    R"((^|[^A-Za-z0-9_.>])(std::|::)?(__builtin_)?)"
    R"((a?sinh?|a?cosh?|a?tanh?|atan2|sincos|exp|exp2|expm1|log|log10|log2|log1p|pow|cbrt|hypot|erfc?|[lt]gamma))"
    R"([fl]?\s*\()");

// Blanks out comments and literals so that names inside them cannot match LIBRARY_CALL: a line
// comment leaves its newline, a block comment leaves one space, and any quoted literal leaves the
// two characters "".
std::string WithoutCommentsAndStrings(const std::string& source) {
    std::string out;
    for (size_t i = 0; i < source.size(); ++i) {
        // The inner loop stops on the newline and the outer ++i steps over it, so the newline is
        // written back by hand to keep the line count.
        if (source.compare(i, 2, "//") == 0) {
            while (i < source.size() && source[i] != '\n') ++i;
            out += '\n';
        } else if (source.compare(i, 2, "/*") == 0) {
            size_t end = source.find("*/", i + 2);
            // i is left on the comment's closing '/' for the outer ++i to pass; an unclosed
            // comment swallows the rest of the source.
            i = end == std::string::npos ? source.size() : end + 1;
            out += ' ';
        } else if (source[i] == '"' || source[i] == '\'') {
            const char quote = source[i];
            for (++i; i < source.size() && source[i] != quote; ++i) {
                // A backslash skips the next character, so an escaped quote does not end the
                // literal; i stops on the closing quote.
                if (source[i] == '\\') ++i;
            }
            out += "\"\"";
        } else {
            out += source[i];
        }
    }
    return out;
}

// The first call found, with its line, or "".
std::string FirstLibraryCall(const std::string& source) {
    const std::string code = WithoutCommentsAndStrings(source);
    std::smatch match;
    // The leading group rejects names preceded by an identifier character, '.' or '>', so vcos,
    // shape.sin and p->cos don't match; the pattern also needs an opening parenthesis, so
    // cos_angle doesn't match either.
    if (!std::regex_search(code, match, LIBRARY_CALL)) return "";
    // The line is one plus the newlines before the match in the stripped text; the match text may
    // include the one character before the name.
    const auto line = std::count(code.begin(), code.begin() + match.position(0), '\n') + 1;
    return "line " + std::to_string(line) + ": " + match.str(0);
}
}  // namespace

TEST(DetMath, TheScanFindsLibraryCallsAndNothingElse) {
    const struct {
        const char* source;
        bool found;
    } cases[] = {
        {"x += std::cos(angle) * speed;", true},
        {"double a = atan2(dy, dx);", true},
        {"y = ::sinf (t);", true},
        {"z = __builtin_sin(t);", true},
        {"w = std::exp(-t);", true},
        {"p = pow(2.0, n);", true},
        {"v = std::tanh(t);", true},
        {"x += vcos(angle) * speed;", false},
        {"double a = vatan2(dy, dx);", false},
        {"m = std::fmod(x, TWO_PI); s = std::sqrt(d); f = std::fabs(x);", false},
        {"// the angle once came from std::sin(t)\nx = vsin(t);", false},
        {"/* atan2(y, x) */ a = vatan2(y, x);", false},
        {"puts(\"cos(x)\");", false},
        {"double sine = shape.sin(t); double cosine = p->cos(t);", false},
        {"cos_angle(vcos(angle)), sin_angle(vsin(angle))", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(!FirstLibraryCall(c.source).empty(), c.found) << c.source;
    }
}

TEST(DetMath, NoGameSourceCallsTheLibrarysTranscendentalFunctions) {
    namespace fs = std::filesystem;
    const fs::path root(VANDREL_SOURCE_DIR);
    // Everything compiled into the game and the program around it.
    const char* const folders[] = {"core", "platform", "enemy", "fire", "player", "view", "shell", "run"};
    int scanned = 0;
    for (const char* folder : folders) {
        // A missing folder is skipped; the count check below catches a root with no sources at
        // all.
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            ++scanned;
            const std::string call = FirstLibraryCall(text.str());
            EXPECT_EQ(call, "") << fs::relative(entry.path(), root).string()
                                << " calls the C library; use vsin, vcos or vatan2 (core/detmath.h)";
        }
    }
    // Fewer than 51 files scanned means the tree was not where VANDREL_SOURCE_DIR points.
    EXPECT_GT(scanned, 50) << "the game's sources were not found under " << root;
}
