// High-score file: lenient reading, atomic writing, and never losing a record or an old file.
#include "shell/high_scores.h"

#include "core/atomic_file.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

int high_scores[STAGE_COUNT];
const char* const HIGH_SCORE_FILE = "savedata.dat";

namespace {
constexpr size_t MAX_FILE_BYTES = 1 << 20;
bool saving_enabled = true;
bool save_error_reported = false;
// Text of a file we could not read in full, kept as .bak before it is first overwritten.
bool backup_pending = false;
std::string unreadable_text;

bool ReadFile(const char* path, std::string& text, int& error) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        error = errno;
        return false;
    }
    char buffer[4096];
    size_t n;
    while (text.size() < MAX_FILE_BYTES && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
    }
    error = std::ferror(file) ? EIO : 0;
    std::fclose(file);
    return error == 0;
}

void ReportSaveError(const char* what) {
    if (save_error_reported) return;
    save_error_reported = true;
    std::fprintf(stderr, "vandrel: cannot save %s (%s); the best scores are kept in memory only\n", what,
                 std::strerror(errno));
}
}  // namespace

int ParseHighScores(const std::string& text, int values[STAGE_COUNT]) {
    size_t pos = 0;
    int read = 0;
    while (read < STAGE_COUNT) {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
        bool negative = false;
        if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
        long long value = 0;
        size_t digits_start = pos;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            value = value * 10 + (text[pos] - '0');
            if (value > static_cast<long long>(INT_MAX) + 1) return read;  // too long: rejected
            ++pos;
        }
        if (pos == digits_start) return read;
        if (negative) value = -value;
        if (value > INT_MAX || value < INT_MIN) return read;
        values[read++] = static_cast<int>(value);
    }
    return read;
}

void LoadHighScores() {
    std::string text;
    int error = 0;
    if (!ReadFile(HIGH_SCORE_FILE, text, error)) {
        if (error != ENOENT) {
            std::fprintf(stderr, "vandrel: cannot read %s (%s); starting with no best scores\n", HIGH_SCORE_FILE,
                         std::strerror(error));
        }
        return;
    }
    int values[STAGE_COUNT] = {};
    int read = ParseHighScores(text, values);
    for (int i = 0; i < read; ++i) high_scores[i] = values[i];
    if (read < STAGE_COUNT) {
        backup_pending = true;
        unreadable_text = text;
        std::fprintf(stderr, "vandrel: %s holds only %d readable scores of %d; it will be kept as %s.bak\n",
                     HIGH_SCORE_FILE, read, STAGE_COUNT, HIGH_SCORE_FILE);
    }
}

void SaveHighScores() {
    if (!saving_enabled) return;
    if (backup_pending) {
        std::string backup = std::string(HIGH_SCORE_FILE) + ".bak";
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
    if (!WriteFileAtomically(HIGH_SCORE_FILE, text)) ReportSaveError(HIGH_SCORE_FILE);
}

void TakeRecord(int stage, int score) {
    if (stage < 0 || stage >= STAGE_COUNT) return;
    if (high_scores[stage] < score) {
        high_scores[stage] = score;
        SaveHighScores();
    }
}

void SetHighScoreSaving(bool enabled) { saving_enabled = enabled; }
