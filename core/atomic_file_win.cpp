// Atomic whole-file replacement on Windows: a fresh file written and flushed (FlushFileBuffers),
// then renamed over the old one with MoveFileExW (MOVEFILE_REPLACE_EXISTING and
// MOVEFILE_WRITE_THROUGH), which is rename(2)'s promise: whoever reads the name gets the old file
// whole or the new one whole. ReplaceFileW is not used: when it fails to move the new file in
// (ERROR_UNABLE_TO_MOVE_REPLACEMENT) without a backup name, the old one is already gone.
// Backups through hard links (CreateHardLinkW) or copies made with CREATE_NEW: never replacing.
#include "core/atomic_file.h"

#include <windows.h>

#include <cerrno>
#include <vector>

#include "core/windows_text.h"

namespace {
constexpr int MAX_BACKUPS = 1000;
constexpr int MAX_TEMP_NAMES = 100;
// Another program (an indexer, a virus scanner, a second copy reading) may hold the file open for
// a moment without sharing its deletion: the rename is tried again for up to a second.
constexpr int RENAME_TRIES = 20;
constexpr DWORD RENAME_PAUSE_MS = 50;
constexpr DWORD MAX_WRITE = 1u << 30;

bool Fail(DWORD error) {
    ErrnoFromWindows(error);
    return false;
}

bool WriteAll(HANDLE file, const char* data, size_t size) {
    for (size_t done = 0; done < size;) {
        const DWORD want = size - done > MAX_WRITE ? MAX_WRITE : static_cast<DWORD>(size - done);
        DWORD written = 0;
        if (!WriteFile(file, data + done, want, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

// The volume and the file's index on it: the same pair is the same file, whatever its name.
struct Identity {
    DWORD volume = 0;
    DWORD high = 0;
    DWORD low = 0;
    bool operator==(const Identity& other) const {
        return volume == other.volume && high == other.high && low == other.low;
    }
};

bool IdentityOf(const std::string& path, Identity& identity) {
    HANDLE file = CreateFileW(WideText(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Fail(GetLastError());
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileInformationByHandle(file, &info) != 0;
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!ok) return Fail(error);
    identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

// Something is at path: a file, a folder, or a link even when it leads nowhere.
bool Taken(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Copies the file at from into a file created at to, which must not exist yet.
bool CopyNoReplace(const std::string& from, const std::string& to) {
    HANDLE in = CreateFileW(WideText(from).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) return Fail(GetLastError());
    const std::wstring wide_to = WideText(to);
    HANDLE out = CreateFileW(wide_to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        CloseHandle(in);
        return Fail(error);
    }
    std::vector<char> buffer(65536);
    bool ok = true;
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr)) {
            ok = false;
            break;
        }
        if (n == 0) break;
        if (!WriteAll(out, buffer.data(), n)) {
            ok = false;
            break;
        }
    }
    ok = ok && FlushFileBuffers(out);
    const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    CloseHandle(in);
    ok = CloseHandle(out) && ok;
    if (!ok) {
        DeleteFileW(wide_to.c_str());
        return Fail(error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT);
    }
    return true;
}

// The file's path with \\?\ (or \\?\UNC\) taken off, as GetFinalPathNameByHandleW gives it.
std::string WithoutPrefix(const std::wstring& path) {
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) return Utf8Text((L"\\\\" + path.substr(8)).c_str());
    if (path.compare(0, 4, L"\\\\?\\") == 0) return Utf8Text(path.substr(4).c_str());
    return Utf8Text(path.c_str());
}
}  // namespace

std::string ResolveLinks(const std::string& path) {
    const std::wstring wide = WideText(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return path;
    // Opening follows the links to the file itself, which then names its own path.
    HANDLE file = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return path;
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    DWORD n = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    if (n >= buffer.size()) {
        buffer.resize(n + 1);
        n = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    }
    CloseHandle(file);
    if (n == 0 || n >= buffer.size()) return path;
    return WithoutPrefix(std::wstring(buffer.data(), n));
}

bool WriteFileAtomically(const std::string& path, const std::string& text) {
    const std::string target = ResolveLinks(path);
    const std::wstring wide_target = WideText(target);
    // A fresh name beside the file: the rename then stays on one volume.
    static unsigned counter = 0;
    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int i = 0; i < MAX_TEMP_NAMES && file == INVALID_HANDLE_VALUE; ++i) {
        temp = WideText(target + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++) + ".tmp");
        file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return Fail(GetLastError());
    }
    if (file == INVALID_HANDLE_VALUE) return Fail(ERROR_FILE_EXISTS);
    bool ok = WriteAll(file, text.data(), text.size()) && FlushFileBuffers(file);
    DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    ok = CloseHandle(file) && ok;
    // The old file's hidden and archive marks stay; a read-only one is not replaced (as Windows
    // itself will not rename over it), which keeps the player's own protection.
    const DWORD old = GetFileAttributesW(wide_target.c_str());
    if (ok && old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY) != 0) {
        ok = false;
        error = ERROR_ACCESS_DENIED;
    }
    if (ok && old != INVALID_FILE_ATTRIBUTES) {
        SetFileAttributesW(temp.c_str(), old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE |
                                                FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
    }
    for (int i = 0; ok; ++i) {
        if (MoveFileExW(temp.c_str(), wide_target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        error = GetLastError();
        const bool busy = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
        if (!busy || i + 1 >= RENAME_TRIES) break;
        Sleep(RENAME_PAUSE_MS);
    }
    if (error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;
    DeleteFileW(temp.c_str());
    return Fail(error);
}

bool KeepBackup(const std::string& path, const std::string& base, std::string& used) {
    Identity original;
    if (!IdentityOf(path, original)) return false;
    const std::wstring wide_path = WideText(path);
    for (int n = 0; n < MAX_BACKUPS; ++n) {
        used = n == 0 ? base : base + "." + std::to_string(n);
        const std::wstring wide_used = WideText(used);
        if (Taken(wide_used)) {
            Identity existing;
            if (IdentityOf(used, existing) && existing == original) return true;
            continue;
        }
        const DWORD missing = GetLastError();
        if (missing != ERROR_FILE_NOT_FOUND) return Fail(missing);
        // A hard link keeps the whole file at no cost, and fails rather than replace a name.
        if (CreateHardLinkW(wide_used.c_str(), wide_path.c_str(), nullptr)) return true;
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) continue;
        if (CopyNoReplace(path, used)) return true;
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

std::string BackupName(const std::string& path, const std::string& base) {
    Identity file;
    const bool have_file = IdentityOf(path, file);
    for (int n = 0; n < MAX_BACKUPS; ++n) {
        std::string name = n == 0 ? base : base + "." + std::to_string(n);
        if (!Taken(WideText(name))) return name;
        Identity existing;
        if (have_file && IdentityOf(name, existing) && existing == file) return name;
    }
    return base;
}

bool RenameOver(const std::string& from, const std::string& to) {
    if (MoveFileExW(WideText(from).c_str(), WideText(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    return Fail(GetLastError());
}

bool RemoveFile(const std::string& path) {
    if (DeleteFileW(WideText(path).c_str())) return true;
    return Fail(GetLastError());
}
