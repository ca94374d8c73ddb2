// UTF-8 and UTF-16 at the edge of Windows; Windows errors as errno values.
#include "core/windows_text.h"

#include <windows.h>

#include <cerrno>

std::wstring WideText(const std::string& utf8) {
    // An empty string returns before the calls, which treat a length of 0 as an error.
    if (utf8.empty()) return std::wstring();
    const int size = static_cast<int>(utf8.size());
    // The first call, given no buffer, only measures. The explicit size means no terminator is
    // counted, so wide holds exactly the converted characters. Flags 0 replace ill-formed bytes
    // instead of failing.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    // A length of 0 means the measuring call failed; wide is then returned empty.
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, &wide[0], length);
    return wide;
}

std::string Utf8Text(const wchar_t* wide) {
    if (wide == nullptr || *wide == L'\0') return std::string();
    // With -1 as the length the input is read up to its null, and the count includes that null:
    // L"ab" gives 3.
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    // A length of 1 is only the terminator and 0 is a failure; both give an empty string.
    if (length <= 1) return std::string();
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &utf8[0], length, nullptr, nullptr);
    utf8.pop_back();  // the terminating null
    return utf8;
}

int ErrnoFromWindows(unsigned long error) {
    int value;
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
            value = ENOENT;
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_CANNOT_MAKE:
        case ERROR_SHARING_VIOLATION:
        case ERROR_UNABLE_TO_REMOVE_REPLACED:
        case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
        case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
            value = EACCES;
            break;
        // Lock errors and pending I/O become EWOULDBLOCK: the operation could not go ahead at that
        // moment.
        case ERROR_LOCK_VIOLATION:
        case ERROR_LOCK_FAILED:
        case ERROR_IO_PENDING:
            value = EWOULDBLOCK;
            break;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            value = EEXIST;
            break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            value = ENOSPC;
            break;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            value = ENOMEM;
            break;
        case ERROR_TOO_MANY_OPEN_FILES:
            value = EMFILE;
            break;
        case ERROR_DIRECTORY:
            value = ENOTDIR;
            break;
        case ERROR_FILENAME_EXCED_RANGE:
            value = ENAMETOOLONG;
            break;
        case ERROR_NOT_SAME_DEVICE:
            value = EXDEV;
            break;
        case ERROR_DIR_NOT_EMPTY:
            value = ENOTEMPTY;
            break;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            value = EPIPE;
            break;
        // Any code not listed becomes EIO, so errno is always set to a value strerror can
        // describe.
        default:
            value = EIO;
            break;
    }
    errno = value;
    return value;
}

bool IsAbsoluteWindowsPath(const std::string& path) {
    auto separator = [](char c) { return c == '\\' || c == '/'; };
    // Only an ASCII letter before the colon counts, and a separator must follow it: "d:/games" is
    // true, while "C:games", which is relative to that drive's current folder, is false.
    if (path.size() >= 3 && path[1] == ':' && separator(path[2])) {
        const char drive = path[0];
        return (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
    }
    // Two leading separators of either kind count, so \\srv\share and //srv/share are true; a
    // single one, as in \games, is false.
    return path.size() >= 2 && separator(path[0]) && separator(path[1]);
}
