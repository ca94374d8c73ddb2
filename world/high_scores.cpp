// High-score file: lenient reading, atomic writing, and never losing a record or an old file.
#include "world/high_scores.h"

#include "core/atomic_file.h"
#include "core/dir_lock.h"
#include "core/numbers.h"
#include "core/regular_file.h"
#include "core/text_file.h"
#include "world/stage_table.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

static_assert(HIGH_SCORE_COUNT == STAGE_COUNT, "one best score per stage");

int high_scores[HIGH_SCORE_COUNT];
const char* const HIGH_SCORE_FILE = "savedata.dat";

namespace {
std::string score_path = HIGH_SCORE_FILE;
// The ten numbers stand at the start of any file the game wrote; a longer file is kept whole as a
// backup before it is replaced, so reading further would only cost memory.
constexpr size_t MAX_PARSE_BYTES = 1 << 20;
// Another copy of the game holds the lock only while it merges and writes ten lines.
constexpr int LOCK_TIMEOUT_MS = 5000;

bool saving_enabled = true;
bool save_error_reported = false;
bool unreadable_reported = false;
// A record in memory that the file may not hold yet.
bool unsaved = false;

struct FileScores {
    enum State { MISSING, READ, UNREADABLE } state = MISSING;
    int read = 0;
    int values[HIGH_SCORE_COUNT] = {};
    bool whole = true;
    std::string text;
    std::string why;
};

FileScores ReadScores(const std::string& path) {
    FileScores file;
    bool too_large = false;
    if (!ReadFileText(path, MAX_PARSE_BYTES, file.text, too_large, file.why)) {
        file.state = errno == ENOENT ? FileScores::MISSING : FileScores::UNREADABLE;
        return file;
    }
    file.state = FileScores::READ;
    file.whole = !too_large;
    file.read = ParseHighScores(file.text, file.values);
    return file;
}

// A file that the game did not write whole is kept as a backup before it is replaced.
bool NeedsBackup(const FileScores& file) { return file.read < HIGH_SCORE_COUNT || !file.whole; }

void ReportUnreadable(const std::string& why) {
    if (unreadable_reported) return;
    unreadable_reported = true;
    std::fprintf(stderr, "vandrel: cannot read %s: %s; records will not be saved over it\n", score_path.c_str(),
                 why.c_str());
}

void ReportSaveError(const std::string& what) {
    if (save_error_reported) return;
    save_error_reported = true;
    std::fprintf(stderr, "vandrel: cannot save %s (%s); the best scores are kept in memory only\n", what.c_str(),
                 std::strerror(errno));
}

std::string TableText() {
    std::string text;
    char line[16];
    for (int value : high_scores) {
        std::snprintf(line, sizeof line, "%d\n", value);
        text += line;
    }
    return text;
}

// Merges the file's scores into memory and writes the per-stage maximum, all under the lock, so
// that two copies of the game in one directory never undo each other's records.
void MergeAndSave() {
    const std::string target = ResolveLinks(score_path);
    DirectoryLock lock(DirectoryOf(target), LOCK_TIMEOUT_MS);
    // A directory that cannot be opened cannot be locked by another copy either.
    if (!lock.held() && lock.fd() >= 0) {
        ReportSaveError(score_path);
        return;
    }
    FileScores file = ReadScores(target);
    if (file.state == FileScores::UNREADABLE) {
        ReportUnreadable(file.why);
        return;
    }
    for (int i = 0; i < file.read; ++i) {
        if (high_scores[i] < file.values[i]) high_scores[i] = file.values[i];
    }
    const std::string text = TableText();
    if (file.state == FileScores::READ && file.whole && file.text == text) {
        unsaved = false;
        return;
    }
    if (file.state == FileScores::READ && NeedsBackup(file)) {
        std::string backup;
        if (!KeepBackup(target, target + ".bak", backup)) {
            ReportSaveError(backup);
            return;  // never overwrite the only copy of what the player had
        }
    }
    if (!WriteFileAtomically(target, text)) {
        ReportSaveError(score_path);
        return;
    }
    unsaved = false;
}
}  // namespace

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
        const long long value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
        values[read++] = static_cast<int>(value);
    }
    return read;
}

void LoadHighScores() {
    const std::string target = ResolveLinks(score_path);
    FileScores file = ReadScores(target);
    if (file.state == FileScores::MISSING) return;
    if (file.state == FileScores::UNREADABLE) {
        ReportUnreadable(file.why);
        return;
    }
    for (int i = 0; i < file.read; ++i) high_scores[i] = file.values[i];
    if (file.read < HIGH_SCORE_COUNT) {
        std::fprintf(stderr, "vandrel: %s holds only %d readable scores of %d; it will be kept as %s\n",
                     score_path.c_str(), file.read, HIGH_SCORE_COUNT, BackupName(target, target + ".bak").c_str());
    }
}

void SaveHighScores() {
    if (!saving_enabled) return;
    // Nothing new to write: leave the file as it is, so that an idle copy undoes no one's record.
    if (!unsaved && PathExists(score_path)) return;
    MergeAndSave();
}

void TakeRecord(int stage, int score) {
    if (stage < 0 || stage >= HIGH_SCORE_COUNT) return;
    if (high_scores[stage] < score) {
        high_scores[stage] = score;
        // A record taken while saving is off (a replay played back) is never the player's own.
        if (!saving_enabled) return;
        unsaved = true;
        MergeAndSave();
    }
}

void SetHighScoreSaving(bool enabled) { saving_enabled = enabled; }

bool HighScoreSaving() { return saving_enabled; }

void SetHighScoreFile(const std::string& path) { score_path = path; }
