// Token hashing with libsodium's crypto_pwhash (argon2id) and its random source.
#include "server/players.h"

#include <sodium.h>

namespace {
// A token has 256 random bits, so nobody guesses one from its hash however fast the hash is; the
// hash is slow only so that a leaked table is not a list of tokens. These costs take some
// milliseconds a submission (4 MiB, two passes), not the interactive level's 64 MiB and most of a second.
constexpr unsigned long long HASH_OPS = crypto_pwhash_OPSLIMIT_MIN + 1;
constexpr size_t HASH_MEMORY = size_t(4) << 20;
static_assert(HASH_MEMORY >= crypto_pwhash_MEMLIMIT_MIN, "argon2id needs this much memory at least");
}  // namespace

bool InitCrypto() { return sodium_init() >= 0; }

bool IsPlayerName(const std::string& name) {
    if (name.empty() || name.size() > MAX_PLAYER_NAME) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

bool IsToken(const std::string& token) {
    if (token.size() != TOKEN_HEX_DIGITS) return false;
    for (char c : token) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

std::string NameKey(const std::string& name) {
    std::string key = name;
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

std::string NewToken() {
    unsigned char bytes[TOKEN_HEX_DIGITS / 2];
    randombytes_buf(bytes, sizeof bytes);
    char hex[TOKEN_HEX_DIGITS + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

std::string HashToken(const std::string& token) {
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(hash, token.data(), token.size(), HASH_OPS, HASH_MEMORY, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return "";
    }
    return hash;
}

bool TokenMatches(const std::string& token, const std::string& hash) {
    return crypto_pwhash_str_verify(hash.c_str(), token.data(), token.size()) == 0;
}
