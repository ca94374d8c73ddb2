// The player's keys for score servers: a secret kept in the settings folder and never sent, from
// which each server gets a token of its own (HMAC-SHA256 of its origin), so that what one server
// hears is worth nothing at another; and the one token older games sent to every server.
#pragma once

#include <functional>
#include <string>
#include <vector>

// In the settings folder: "online_secret", 256 random bits as 64 hex digits, made on first use
// (mode 0600); "online_token", the token games before per-server tokens sent to every server as it
// was; "online_token_servers", the origins that token was sent to, one a line, written once when
// the secret is made beside it: only they are shown it again, to prove the names it holds there.
extern const char* const SECRET_FILE;
extern const char* const OLD_TOKEN_FILE;
extern const char* const OLD_TOKEN_SERVERS_FILE;
constexpr size_t TOKEN_BYTES = 32;
// Origins kept in the old token's list, at most.
constexpr size_t MAX_OLD_TOKEN_SERVERS = 64;

// The token kept at path as 64 hex digits, made there (mode 0600) when there is no file yet.
// False with a one-line reason when the file cannot be read or made, or holds something else
// (which is then left as it is).
bool LoadOrMakeToken(const std::string& path, std::string& token, std::string& error);

struct OnlineKeys {
    std::string secret;
    std::string old_token;                 // "" when this player never had one
    std::vector<std::string> old_servers;  // origins that may be shown the old token
};
// The keys in the settings folder, the secret made on first use. When it is made beside an old
// token, old_servers_now() (the origins the old token went to: the settings' server, the outbox's)
// is written first. False with a one-line reason.
bool LoadOnlineKeys(const std::string& folder, const std::function<std::vector<std::string>()>& old_servers_now,
                    OnlineKeys& keys, std::string& error);

// What the server at origin is sent as the player's token: HMAC-SHA256 of the origin under the
// secret, 64 hex digits.
std::string ServerToken(const std::string& secret, const std::string& origin);
