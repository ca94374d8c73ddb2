// The token file: read it, or make it once from libsodium's random bytes.
#include "run/online/online_token.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/text_file.h"

const char* const TOKEN_FILE = "online_token";

namespace {
constexpr size_t TOKEN_HEX = TOKEN_BYTES * 2;
constexpr size_t MAX_TOKEN_FILE = 256;

bool IsHexToken(const std::string& text) {
    if (text.size() != TOKEN_HEX) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Writes the new token to a private temporary file and links it into place, so two games started
// at once keep one token between them and a crash leaves no half file.
bool MakeToken(const std::string& path, std::string& token, std::string& error) {
    if (sodium_init() < 0) {
        error = "the random source cannot be opened";
        return false;
    }
    unsigned char bytes[TOKEN_BYTES];
    randombytes_buf(bytes, sizeof bytes);
    char hex[TOKEN_HEX + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    sodium_memzero(bytes, sizeof bytes);
    const std::string text = std::string(hex) + "\n";
    const std::string temporary = path + ".new." + std::to_string(getpid());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot make " + temporary + ": " + std::strerror(errno);
        return false;
    }
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
    const int saved = errno;
    close(fd);
    if (!written || link(temporary.c_str(), path.c_str()) != 0) {
        const int why = written ? errno : saved;
        unlink(temporary.c_str());
        if (why == EEXIST) return LoadOrMakeToken(path, token, error);  // another game made it first
        error = "cannot write " + path + ": " + std::strerror(why);
        return false;
    }
    unlink(temporary.c_str());
    token = hex;
    return true;
}
}  // namespace

bool LoadOrMakeToken(const std::string& path, std::string& token, std::string& error) {
    std::string text, why;
    bool too_large = false;
    if (!ReadFileText(path, MAX_TOKEN_FILE, text, too_large, why)) {
        if (errno == ENOENT) return MakeToken(path, token, error);
        error = "cannot read " + path + ": " + why;
        return false;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (too_large || !IsHexToken(text)) {
        error = path + " does not hold a token (64 hex digits); it is left as it is";
        return false;
    }
    token = text;
    return true;
}
