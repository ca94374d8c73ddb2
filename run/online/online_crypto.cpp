// The online code's cryptography from libsodium.
#include "run/online/online_crypto.h"

#include <sodium.h>

#include <vector>

namespace {
// The mac buffer is sized by SHA256_BYTES but filled by libsodium, so the two must agree.
static_assert(SHA256_BYTES == crypto_auth_hmacsha256_BYTES, "an HMAC-SHA256 has 32 bytes");

std::string Hex(const unsigned char* bytes, size_t size) {
    // sodium_bin2hex writes a terminating NUL, hence one byte beyond the two digits per byte; the
    // string keeps only the digits.
    std::vector<char> hex(size * 2 + 1);
    sodium_bin2hex(hex.data(), hex.size(), bytes, size);
    return std::string(hex.data(), size * 2);
}
}  // namespace

bool RandomHex(size_t bytes, std::string& hex) {
    // libsodium must be initialised before randombytes_buf; on failure hex is left unchanged.
    if (sodium_init() < 0) return false;
    std::vector<unsigned char> random(bytes);
    randombytes_buf(random.data(), random.size());
    hex = Hex(random.data(), random.size());
    sodium_memzero(random.data(), random.size());
    return true;
}

std::string HmacSha256Hex(const std::string& key, const std::string& message) {
    crypto_auth_hmacsha256_state state;
    unsigned char mac[SHA256_BYTES];
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()), key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()), message.size());
    crypto_auth_hmacsha256_final(&state, mac);
    // The state holds key-derived data; it is wiped before returning.
    sodium_memzero(&state, sizeof state);
    return Hex(mac, sizeof mac);
}
