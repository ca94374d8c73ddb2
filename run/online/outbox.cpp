// The outbox's files: state files written whole, read with bounds, listed by name.
#include "run/online/outbox.h"

#include <dirent.h>

#include <algorithm>
#include <set>

#include "core/atomic_file.h"
#include "core/lines.h"
#include "core/numbers.h"
#include "core/text_file.h"
#include "platform/places.h"
#include "run/records/replay_store.h"

const char* const OUTBOX_FOLDER = "outbox";

namespace {
const char* const STATE_EXTENSION = ".state";
constexpr size_t MAX_STATE_BYTES = 4096;
// Listing stops once 100000 names are kept across both sets, so a folder crowded with files still
// bounds memory and time.
constexpr size_t MAX_LISTED = 100000;
// A stage or a score in a state file: nine digits at most, as the game never writes more.
constexpr uint64_t MAX_SMALL_NUMBER = 999999999;

// Needs text strictly longer than the ending, so a file named only by the extension is not taken
// as a run.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The bound of 999999999 fits in an int, so the cast cannot overflow; on a failed parse value is
// left untouched.
bool SmallNumber(const std::string& text, int& value) {
    uint64_t number = 0;
    if (!ParseWholeNumber(text, MAX_SMALL_NUMBER, number)) return false;
    value = static_cast<int>(number);
    return true;
}
}  // namespace

std::string OutboxFolder(const std::string& user_data) { return InFolder(user_data, OUTBOX_FOLDER); }

// "/games/replays" gives "/games/outbox", and a bare "replays" with no slash gives the relative
// "outbox".
std::string OutboxBesideReplays(const std::string& replay_folder) {
    const size_t slash = replay_folder.find_last_of('/');
    return slash == std::string::npos ? OUTBOX_FOLDER : replay_folder.substr(0, slash + 1) + OUTBOX_FOLDER;
}

bool IsWaiting(const std::string& state) { return state == "QUEUED" || !SentId(state).empty(); }

// rfind from position 0 is a prefix test: "SENT 9f3a" gives "9f3a", and a bare "SENT " gives "",
// which IsWaiting then treats as not waiting.
std::string SentId(const std::string& state) { return state.rfind("SENT ", 0) == 0 ? state.substr(5) : ""; }

std::string OutboxCopy(const std::string& folder, const std::string& name) { return InFolder(folder, name); }

// Lines are in the "key value" form that ReadOutboxState parses back.
bool WriteOutboxState(const std::string& folder, const OutboxEntry& entry) {
    const std::string text = "state " + entry.state + "\nserver " + entry.server + "\nstage " +
                             std::to_string(entry.stage) + "\nscore " + std::to_string(entry.score) + "\n";
    return WriteFileAtomically(InFolder(folder, entry.name + STATE_EXTENSION), text);
}

bool ReadOutboxState(const std::string& folder, const std::string& name, OutboxEntry& entry) {
    std::string text, why;
    bool too_large = false;
    // A state file over 4096 bytes counts as unreadable, like a missing one.
    if (!ReadFileText(InFolder(folder, name + STATE_EXTENSION), MAX_STATE_BYTES, text, too_large, why) || too_large) {
        return false;
    }
    OutboxEntry read;
    read.name = name;
    bool has_state = false, has_stage = false, has_score = false;
    std::string unused;
    // Each line must be a known key, a space and its value; a callback returning false makes the
    // whole read fail, so one odd line rejects the file.
    const bool whole = ForEachLineOfText(text, MAX_STATE_BYTES, [&](const std::string& line, std::string&) {
        const size_t space = line.find(' ');
        if (space == std::string::npos) return false;
        const std::string key = line.substr(0, space), value = line.substr(space + 1);
        if (key == "state") {
            read.state = value;
            has_state = !value.empty();
        } else if (key == "server") {
            read.server = value;
        } else if (key == "stage") {
            // A repeated key overwrites the earlier value, and its flag follows the last
            // occurrence.
            has_stage = SmallNumber(value, read.stage);
        } else if (key == "score") {
            has_score = SmallNumber(value, read.score);
        } else {
            return false;
        }
        return true;
    }, unused);
    if (!whole) return false;
    // server may be absent, but state, stage and score must each have been read well.
    if (!has_state || !has_stage || !has_score) return false;
    entry = read;
    return true;
}

std::vector<OutboxEntry> ListOutbox(const std::string& folder) {
    std::vector<OutboxEntry> entries;
    // An empty folder means the current directory.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return entries;
    std::set<std::string> states, copies;
    while (dirent* item = readdir(dir)) {
        const std::string file = item->d_name;
        if (states.size() + copies.size() >= MAX_LISTED) break;
        // A state file is NAME plus REPLAY_EXTENSION plus ".state"; the name kept drops only
        // ".state", so it matches the copy's file name in the other set.
        if (EndsWith(file, std::string(REPLAY_EXTENSION) + STATE_EXTENSION)) {
            states.insert(file.substr(0, file.size() - std::string(STATE_EXTENSION).size()));
        } else if (EndsWith(file, REPLAY_EXTENSION)) {
            copies.insert(file);
        }
    }
    closedir(dir);
    // Sets give sorted, unique names; a state file that cannot be read is dropped here.
    for (const std::string& name : states) {
        OutboxEntry entry;
        if (ReadOutboxState(folder, name, entry)) entries.push_back(entry);
    }
    for (const std::string& name : copies) {
        // A copy whose state file exists but cannot be read is skipped here too, so it appears
        // nowhere in the list.
        if (states.count(name) != 0) continue;
        OutboxEntry entry;
        entry.name = name;
        entries.push_back(entry);
    }
    return entries;
}
