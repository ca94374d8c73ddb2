// High-score file: lenient reading, atomic writing, and never losing a record or an old file.
#include "shell/high_scores.h"

#include "core/atomic_file.h"
#include "core/numbers.h"
#include "core/text_file.h"
#include "enemy/stage_table.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

// The scores are indexed by stage number, so TakeRecord's range check and the ten lines of the
// file rely on these two counts agreeing.
static_assert(HIGH_SCORE_COUNT == STAGE_COUNT, "one best score per stage");

int high_scores[HIGH_SCORE_COUNT];
const char* const HIGH_SCORE_FILE = "savedata.dat";

namespace {
std::string score_path = HIGH_SCORE_FILE;
constexpr size_t MAX_FILE_BYTES = 1 << 20;
bool saving_enabled = true;
// Set on the first failed save and never cleared here, so a failing disk prints one message per
// process, not one per record.
bool save_error_reported = false;
// Text of a file we could not read in full, kept as .bak before it is first overwritten.
bool backup_pending = false;
std::string unreadable_text;

void ReportSaveError(const char* what) {
    if (save_error_reported) return;
    save_error_reported = true;
    std::fprintf(stderr, "vandrel: cannot save %s (%s); the best scores are kept in memory only\n", what,
                 std::strerror(errno));
}
}  // namespace

// Each round skips whitespace, takes one optional sign, then lets ReadDigits read digits up to the
// limit; a false return ends the parse with the count so far, so "5 -3 x" stores 5 and -3 and
// returns 2.
int ParseHighScores(const std::string& text, int values[HIGH_SCORE_COUNT]) {
    size_t pos = 0;
    int read = 0;
    while (read < HIGH_SCORE_COUNT) {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
        bool negative = false;
        if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
        // One past INT_MAX: the magnitude of INT_MIN.
        const uint64_t limit = negative ? UINT64_C(2147483648) : INT_MAX;
        const char* p = text.data() + pos;
        uint64_t magnitude = 0;
        if (!ReadDigits(p, text.data() + text.size(), limit, magnitude)) return read;
        pos = static_cast<size_t>(p - text.data());
        // Negating in long long keeps -2147483648 exact: its magnitude is within the negative
        // limit and the result is INT_MIN, so the int cast cannot overflow.
        const long long value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
        values[read++] = static_cast<int>(value);
    }
    return read;
}

void LoadHighScores() {
    std::string text;
    bool too_large = false;
    // A file past the limit is read as far as the limit: the scores stand at its start.
    if (!ReadFileText(score_path.c_str(), MAX_FILE_BYTES, text, too_large)) {
        // errno is copied before fprintf can change it; a missing file (ENOENT) is the usual first
        // start and prints nothing.
        int error = errno;
        if (error != ENOENT) {
            std::fprintf(stderr, "vandrel: cannot read %s (%s); starting with no best scores\n", score_path.c_str(),
                         std::strerror(error));
        }
        return;
    }
    int values[HIGH_SCORE_COUNT] = {};
    int read = ParseHighScores(text, values);
    // Only parsed entries are overwritten; the rest keep the values they had, zero at program
    // load.
    for (int i = 0; i < read; ++i) high_scores[i] = values[i];
    // A short read keeps the whole text so that SaveHighScores writes it to the .bak file before
    // anything replaces the original.
    if (read < HIGH_SCORE_COUNT) {
        backup_pending = true;
        unreadable_text = text;
        std::fprintf(stderr, "vandrel: %s holds only %d readable scores of %d; it will be kept as %s.bak\n",
                     score_path.c_str(), read, HIGH_SCORE_COUNT, score_path.c_str());
    }
}

void SaveHighScores() {
    if (!saving_enabled) return;
    // The backup is written at most once: after it succeeds, the pending text is dropped and later
    // saves skip this step.
    if (backup_pending) {
        std::string backup = score_path + ".bak";
        if (!WriteFileAtomically(backup.c_str(), unreadable_text)) {
            ReportSaveError(backup.c_str());
            return;  // never overwrite the only copy of what the player had
        }
        backup_pending = false;
        unreadable_text.clear();
    }
    std::string text;
    char line[16];
    for (int value : high_scores) {
        std::snprintf(line, sizeof line, "%d\n", value);
        text += line;
    }
    if (!WriteFileAtomically(score_path, text)) ReportSaveError(score_path.c_str());
}

void TakeRecord(int stage, int score) {
    if (stage < 0 || stage >= HIGH_SCORE_COUNT) return;
    // Only a strictly higher score writes the file, so a tie or a lower score causes no disk
    // access.
    if (high_scores[stage] < score) {
        high_scores[stage] = score;
        SaveHighScores();
    }
}

void SetHighScoreSaving(bool enabled) { saving_enabled = enabled; }

void SetHighScoreFile(const std::string& path) { score_path = path; }
