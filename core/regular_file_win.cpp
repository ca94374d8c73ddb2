// Opening and checking files that must be ordinary files, on Windows: a pipe, a device (CON,
// NUL, COM1) or a folder in their place is refused as on POSIX.
#include "core/regular_file.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>

#include "core/windows_text.h"

namespace {
// Opens whatever is at path for reading; folders too (backup semantics), so they can be told
// apart. Others may read, write and replace the file meanwhile, as on POSIX.
HANDLE OpenHandle(const std::string& path) {
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder at all, so KindOf can
    // report a directory instead of the open failing with a bare error.
    return CreateFileW(WideText(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The kinds KindOf tells apart: OpenRegularFile and IsSaneRegularFile accept only REGULAR, and
// OpenForReading refuses only DIRECTORY.
enum class Kind { REGULAR, DIRECTORY, PIPE, DEVICE, OTHER };

// Sorts by GetFileType first, because pipes and character devices have no disk information to
// read; only a disk file goes on to its attributes. size is left at -1 unless the result is
// REGULAR.
Kind KindOf(HANDLE handle, long long& size) {
    size = -1;
    switch (GetFileType(handle)) {
        case FILE_TYPE_PIPE:
            return Kind::PIPE;
        case FILE_TYPE_CHAR:
            return Kind::DEVICE;
        case FILE_TYPE_DISK:
            break;
        default:
            return Kind::OTHER;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) return Kind::OTHER;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Kind::DIRECTORY;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) return Kind::DEVICE;
    // The size comes in two 32-bit halves: nFileSizeHigh 1 with nFileSizeLow 0 gives 4294967296.
    size = static_cast<long long>((static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    return Kind::REGULAR;
}

std::string NotRegular(Kind kind) {
    switch (kind) {
        case Kind::DIRECTORY:
            return "it is a directory";
        case Kind::PIPE:
            return "it is a pipe, not a regular file";
        case Kind::DEVICE:
            return "it is a device, not a regular file";
        default:
            return "it is not a regular file";
    }
}

// A C library descriptor owning handle, in binary mode: read() then gives the bytes as they are.
int Descriptor(HANDLE handle) {
    // On success the descriptor owns the handle, and closing fd closes it too; on failure nothing
    // else holds the handle, so it is closed here.
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        // EMFILE is reported whatever made _open_osfhandle fail.
        errno = EMFILE;
        return -1;
    }
    _setmode(fd, _O_BINARY);
    return fd;
}
}  // namespace

int OpenRegularFile(const std::string& path, std::string& why) {
    HANDLE handle = OpenHandle(path);
    if (handle == INVALID_HANDLE_VALUE) {
        why = std::strerror(ErrnoFromWindows(GetLastError()));
        return -1;
    }
    long long size;
    const Kind kind = KindOf(handle, size);
    if (kind != Kind::REGULAR) {
        CloseHandle(handle);
        why = NotRegular(kind);
        // EISDIR for a folder and EINVAL for every other kind, as the POSIX version sets them.
        errno = kind == Kind::DIRECTORY ? EISDIR : EINVAL;
        return -1;
    }
    const int fd = Descriptor(handle);
    if (fd < 0) why = std::strerror(errno);
    return fd;
}

bool IsSaneRegularFile(const std::string& path, size_t max_bytes, std::string& why) {
    HANDLE handle = OpenHandle(path);
    if (handle == INVALID_HANDLE_VALUE) {
        why = std::strerror(ErrnoFromWindows(GetLastError()));
        return false;
    }
    long long size;
    const Kind kind = KindOf(handle, size);
    // The handle is closed before the checks, because only the kind and the size are needed from
    // it.
    CloseHandle(handle);
    if (kind != Kind::REGULAR) {
        why = NotRegular(kind);
        return false;
    }
    // size is -1 only when the kind is not REGULAR, and that case has already returned, so the
    // cast cannot wrap here.
    if (static_cast<unsigned long long>(size) > max_bytes) {
        why = "it is too large (over " + std::to_string(max_bytes >> 20) + " MiB)";
        return false;
    }
    return true;
}

int OpenForReading(const std::string& path, long long& size, bool& directory) {
    size = -1;
    directory = false;
    HANDLE handle = OpenHandle(path);
    if (handle == INVALID_HANDLE_VALUE) {
        // Called for its effect: it sets errno from the Windows error, which is the only report
        // this function gives on failure.
        ErrnoFromWindows(GetLastError());
        return -1;
    }
    // Pipes and devices pass and come back as descriptors with size still -1; only a folder is
    // refused.
    if (KindOf(handle, size) == Kind::DIRECTORY) {
        CloseHandle(handle);
        directory = true;
        errno = EISDIR;
        return -1;
    }
    return Descriptor(handle);
}

bool PathExists(const std::string& path) {
    return GetFileAttributesW(WideText(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Uses the same test as PathExists, so on Windows the two never give different answers.
bool PathTaken(const std::string& path) { return PathExists(path); }

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(WideText(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
