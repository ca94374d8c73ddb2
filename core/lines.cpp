// Text read line by line in bounded memory.
#include "core/lines.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "core/regular_file.h"

namespace {
std::string TooLong(size_t line_no, size_t max_line) {
    return "line " + std::to_string(line_no) + " is longer than " + std::to_string(max_line) + " bytes";
}
}  // namespace

bool ForEachLineOfText(const std::string& text, size_t max_line, const LineHandler& handler, std::string& error) {
    size_t start = 0;
    // Empty text calls handler never, and a final '\n' adds no empty last line, since the loop
    // stops once start reaches the end; "a\n\nb" gives "a", "" and "b".
    for (size_t line_no = 1; start < text.size(); ++line_no) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // The length leaves out the '\n', so a line of exactly max_line bytes passes. A '\r'
        // before it stays in the line.
        if (end - start > max_line) {
            error = TooLong(line_no, max_line);
            return false;
        }
        if (!handler(text.substr(start, end - start), error)) return false;
        start = end + 1;
    }
    return true;
}

bool ForEachLineOfFile(const std::string& path, size_t max_bytes, size_t max_line, const LineHandler& handler,
                       std::string& error) {
    long long size = -1;
    bool directory = false;
    int fd = OpenForReading(path, size, directory);
    if (fd < 0) {
        error = directory ? path + " is a directory, not a file" : "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    auto too_large = [&] { return path + " is too large (over " + std::to_string(max_bytes) + " bytes)"; };
    // A size of -1 (a pipe, say) skips this check; the running total below still applies.
    if (size >= 0 && static_cast<unsigned long long>(size) > max_bytes) {
        close(fd);
        error = too_large();
        return false;
    }
    std::string line;
    size_t line_no = 1, total = 0;
    bool ok = true, too_long = false;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            ok = false;
            break;
        }
        if (n == 0) break;
        total += static_cast<size_t>(n);
        // Catches what the size check could not: pipes, or a file that grew after it was opened.
        if (total > max_bytes) {
            error = too_large();
            ok = false;
            break;
        }
        for (const char* p = buffer; ok && p < buffer + n;) {
            const char* end = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(buffer + n - p)));
            const char* stop = end != nullptr ? end : buffer + n;
            // Checked before appending, so line never holds more than max_line bytes whatever the
            // file holds.
            if (line.size() + static_cast<size_t>(stop - p) > max_line) too_long = true;
            if (!too_long) line.append(p, stop);
            if (too_long) {
                error = path + ": " + TooLong(line_no, max_line);
                ok = false;
            } else if (end != nullptr) {
                // Only a '\n' completes a line; a piece without one stays in line and is continued
                // by the next read.
                ok = handler(line, error);
                if (!ok) error = path + ": " + error;
                line.clear();
                ++line_no;
            }
            p = end != nullptr ? end + 1 : stop;
        }
        if (!ok) break;
    }
    // The last line when the file does not end in '\n'; an empty remainder is not passed, so a
    // final '\n' adds no empty line.
    if (ok && !line.empty()) {
        ok = handler(line, error);
        if (!ok) error = path + ": " + error;
    }
    close(fd);
    return ok;
}
