// Claiming a name for a token, and moving a name from the old token to a server's own.
#include "server/name_claim.h"

#include "server/players.h"

NameCheck CheckName(Store& store, const std::string& name, const std::string& token, const std::string& old_token,
                    const std::string& date, std::string& shown) {
    const std::string key = NameKey(name);
    std::optional<Player> player = store.FindPlayer(key);
    if (!player) {
        const std::string fresh = HashToken(token);
        if (fresh.empty()) return NameCheck::NO_MEMORY;
        // Two first submissions at once: the first insert owns the name, the other is checked against it.
        if (store.ClaimPlayer(key, name, fresh, date)) {
            shown = name;
            return NameCheck::OURS;
        }
        player = store.FindPlayer(key);
        if (!player) return NameCheck::TAKEN;  // claimed and removed meanwhile: try again later
    }
    shown = player->name;
    if (TokenMatches(token, player->token_hash)) return NameCheck::OURS;
    if (old_token.empty() || !TokenMatches(old_token, player->token_hash)) return NameCheck::TAKEN;
    const std::string fresh = HashToken(token);
    if (fresh.empty()) return NameCheck::NO_MEMORY;
    // Two first contacts at once (two games of one player): the first moves the name, and the
    // other's token is the same one, checked against what the first stored.
    if (store.ReplacePlayerHash(key, player->token_hash, fresh)) return NameCheck::OURS;
    player = store.FindPlayer(key);
    return player && TokenMatches(token, player->token_hash) ? NameCheck::OURS : NameCheck::TAKEN;
}
