// The play text of a run replay and its id (SHA-256 from libsodium).
#include "server/play.h"

#include <sodium.h>

namespace {
static_assert(PLAY_ID_BYTES <= crypto_hash_sha256_BYTES, "a play id is part of the play text's hash");

// Appends the lines where the held keys change, from `held` on, stopping before pass `end`.
void AddChanges(const std::vector<KeyScriptLine>& lines, int64_t end, KeySet& held, std::string& text) {
    for (const KeyScriptLine& line : lines) {
        if (line.pass >= end) return;
        if (line.keys == held) continue;
        held = line.keys;
        text += std::to_string(line.pass) + " " + std::to_string(line.keys) + "\n";
    }
}
}  // namespace

std::string PlayText(const Replay& replay) {
    std::string text = "play game " + replay.game_version + " math " + std::to_string(replay.math_version) + " seed " +
                       std::to_string(replay.seed) + " end " + std::to_string(replay.passes) + "\n";
    // The session's keys, then the run's: the run's recorder began with no keys held, so the keys
    // go back to none at the run's first pass unless its own first line says otherwise (as the
    // verification plays them). The session's lines were checked as a key script when the file was read.
    KeyScript session;
    std::string error;
    if (!ParseKeyScript(replay.run.session_keys, session, error)) return text + "session unreadable\n";
    KeySet held = 0;
    AddChanges(session.lines, replay.run.first_pass, held, text);
    const std::vector<KeyScriptLine>& run = replay.keys.lines;
    const bool run_says_first = !run.empty() && run.front().pass == replay.run.first_pass;
    if (held != 0 && replay.run.first_pass < replay.passes && !run_says_first) {
        held = 0;
        text += std::to_string(replay.run.first_pass) + " 0\n";
    }
    AddChanges(run, replay.passes, held, text);
    return text;
}

std::string PlayId(const Replay& replay) {
    const std::string text = PlayText(replay);
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    char hex[PLAY_ID_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, hash, PLAY_ID_BYTES);
    return hex;
}
