// The key files: the secret made once from the system's random bytes, the old token read, and the
// list of servers that old token may still be shown to.
#include "run/online/online_token.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/atomic_file.h"
#include "core/lines.h"
#include "core/text_file.h"
#include "platform/places.h"
#include "run/online/online_crypto.h"

const char* const SECRET_FILE = "online_secret";
const char* const OLD_TOKEN_FILE = "online_token";
const char* const OLD_TOKEN_SERVERS_FILE = "online_token_servers";

namespace {
constexpr size_t TOKEN_HEX = TOKEN_BYTES * 2;
static_assert(TOKEN_BYTES == SHA256_BYTES, "a server's token is an HMAC-SHA256, as long as the secret");
constexpr size_t MAX_TOKEN_FILE = 256;
// An origin is a scheme, a host name and a port.
constexpr size_t MAX_ORIGIN = 300;
constexpr size_t MAX_SERVERS_FILE = MAX_OLD_TOKEN_SERVERS * (MAX_ORIGIN + 1);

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
    std::string hex;
    if (!RandomHex(TOKEN_BYTES, hex)) {
        error = "the random source cannot be opened";
        return false;
    }
    const std::string text = hex + "\n";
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

enum class Found { TOKEN, NONE, BAD };

// The token at path: NONE when there is no file; BAD with error when it cannot be read or holds
// something else.
Found ReadToken(const std::string& path, std::string& token, std::string& error) {
    std::string text, why;
    bool too_large = false;
    if (!ReadFileText(path, MAX_TOKEN_FILE, text, too_large, why)) {
        if (errno == ENOENT) return Found::NONE;
        error = "cannot read " + path + ": " + why;
        return Found::BAD;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (too_large || !IsHexToken(text)) {
        error = path + " does not hold a token (64 hex digits); it is left as it is";
        return Found::BAD;
    }
    token = text;
    return Found::TOKEN;
}

// The origins of the old token's list; a file that cannot be read lists none (the old token is
// then shown to no server, which costs the player nothing but old names on other servers).
std::vector<std::string> ReadServers(const std::string& path) {
    std::vector<std::string> servers;
    std::string error;
    ForEachLineOfFile(path, MAX_SERVERS_FILE, MAX_ORIGIN, [&](const std::string& line, std::string&) {
        if (!line.empty() && servers.size() < MAX_OLD_TOKEN_SERVERS) servers.push_back(line);
        return true;
    }, error);
    return servers;
}
}  // namespace

bool LoadOrMakeToken(const std::string& path, std::string& token, std::string& error) {
    const Found found = ReadToken(path, token, error);
    if (found == Found::NONE) return MakeToken(path, token, error);
    return found == Found::TOKEN;
}

bool LoadOnlineKeys(const std::string& folder, const std::function<std::vector<std::string>()>& old_servers_now,
                    OnlineKeys& keys, std::string& error) {
    const std::string secret = InFolder(folder, SECRET_FILE), servers = InFolder(folder, OLD_TOKEN_SERVERS_FILE);
    std::string old_token;
    if (ReadToken(InFolder(folder, OLD_TOKEN_FILE), old_token, error) != Found::TOKEN) old_token.clear();
    std::string ignored;
    // The list is written before the secret is made, and only then: the servers the old token
    // reached are those known when this game first ran, never one configured later.
    if (!old_token.empty() && ReadToken(secret, ignored, error) == Found::NONE && access(servers.c_str(), F_OK) != 0) {
        std::vector<std::string> reached = old_servers_now();
        std::sort(reached.begin(), reached.end());
        reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
        std::string text;
        size_t kept = 0;
        for (const std::string& origin : reached) {
            const bool fits = !origin.empty() && origin.size() <= MAX_ORIGIN && origin.find('\n') == std::string::npos;
            if (fits && kept < MAX_OLD_TOKEN_SERVERS) {
                text += origin + "\n";
                ++kept;
            }
        }
        if (!WriteFileAtomically(servers, text)) {
            error = "cannot write " + servers + ": " + std::strerror(errno);
            return false;
        }
    }
    error.clear();
    if (!LoadOrMakeToken(secret, keys.secret, error)) return false;
    keys.old_token = old_token;
    keys.old_servers = old_token.empty() ? std::vector<std::string>() : ReadServers(servers);
    return true;
}

std::string ServerToken(const std::string& secret, const std::string& origin) { return HmacSha256Hex(secret, origin); }
