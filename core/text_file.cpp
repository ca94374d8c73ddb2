// Reading a file whole, with a size limit so that a huge or endless file cannot exhaust memory.
#include "core/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool ReadFileText(const std::string& path, size_t max_bytes, std::string& text, bool& too_large) {
    text.clear();
    too_large = false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        if (n > max_bytes - text.size()) {
            text.append(buffer, max_bytes - text.size());
            too_large = true;
            break;
        }
        text.append(buffer, n);
    }
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) errno = EIO;
    return !failed;
}

bool ReadWholeFile(const std::string& path, size_t max_bytes, std::string& text, std::string& error) {
    bool too_large = false;
    if (!ReadFileText(path, max_bytes, text, too_large)) {
        error = (errno == EIO ? "cannot read " : "cannot open ") + path + ": " + std::strerror(errno);
        return false;
    }
    if (too_large) {
        error = path + " is too large (over " + std::to_string(max_bytes) + " bytes)";
        return false;
    }
    return true;
}
