// The outbox beside replays/: runs waiting to reach the score server, and what became of each.
// The folder is the truth: a game killed mid-send finds its runs there again at the next start.
#pragma once

#include <string>
#include <vector>

extern const char* const OUTBOX_FOLDER;  // "outbox"

// "outbox" in the folder of the player's files.
std::string OutboxFolder(const std::string& user_data);
// The outbox beside a replay folder (".../replays" gives ".../outbox").
std::string OutboxBesideReplays(const std::string& replay_folder);

// One run on its way: NAME.vreplay (the copy sent, removed once the server has decided) and
// NAME.state, lines "state QUEUED|SENT ID|LISTED #RANK|LISTED|REFUSED: REASON", "server URL",
// "stage S", "score N".
struct OutboxEntry {
    std::string name;   // the replay's file name, as in replays/
    std::string state;  // as shown in the browser
    std::string server;
    int stage = 0;
    int score = 0;
};

// States still on their way to a verdict.
bool IsWaiting(const std::string& state);
// The run id of a "SENT ID" state, "" for any other.
std::string SentId(const std::string& state);

std::string OutboxCopy(const std::string& folder, const std::string& name);
bool WriteOutboxState(const std::string& folder, const OutboxEntry& entry);
// False when there is no state file, or it cannot be read as one.
bool ReadOutboxState(const std::string& folder, const std::string& name, OutboxEntry& entry);
// Every run with a state file, and the names of copies that have none yet (state "").
std::vector<OutboxEntry> ListOutbox(const std::string& folder);
