// Reading a file whole, with a size limit so that a huge or endless file cannot exhaust memory.
#include "core/text_file.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "core/regular_file.h"

bool ReadFileText(const std::string& path, size_t max_bytes, std::string& text, bool& too_large, std::string& why) {
    text.clear();
    too_large = false;
    int fd = OpenRegularFile(path, why);
    if (fd < 0) return false;
    char buffer[65536];
    for (;;) {
        size_t want = sizeof buffer;
        if (max_bytes - text.size() < want) want = max_bytes - text.size() + 1;  // one byte tells if there is more
        ssize_t n = read(fd, buffer, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            close(fd);
            why = std::strerror(error);
            errno = error;
            return false;
        }
        if (n == 0) break;
        const size_t room = max_bytes - text.size();
        if (static_cast<size_t>(n) > room) {
            text.append(buffer, room);
            too_large = true;
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}
