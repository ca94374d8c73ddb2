// Making the player's folders on Windows, each missing level in turn. They are private as the
// folders they are made in are: %APPDATA% and %LOCALAPPDATA% belong to the account alone, and a
// new folder takes its parent's access rules.
#include "core/private_folder.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

#include "core/windows_text.h"

namespace {
// Where the first level that may need making starts: past C:\, \\server\share\ or a leading \.
std::string::size_type FirstLevel(const std::string& folder) {
    auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (folder.size() >= 2 && separator(folder[0]) && separator(folder[1])) {
        // \\server\share: both names are there already or nowhere.
        std::string::size_type end = folder.find_first_of("/\\", 2);
        if (end != std::string::npos) end = folder.find_first_of("/\\", end + 1);
        return end == std::string::npos ? folder.size() : end;
    }
    if (folder.size() >= 2 && folder[1] == ':') return separator(folder[2]) ? 3 : 2;
    return separator(folder[0]) ? 1 : 0;
}
}  // namespace

bool MakePrivateFolder(const std::string& folder, std::string& error) {
    if (folder.empty()) return true;
    const std::string::size_type first = FirstLevel(folder);
    for (std::string::size_type end = folder.find_first_of("/\\", first);; end = folder.find_first_of("/\\", end + 1)) {
        const std::string level = folder.substr(0, end);
        if (level.size() > first) {
            const std::wstring wide = WideText(level);
            const DWORD attributes = GetFileAttributesW(wide.c_str());
            DWORD failure = ERROR_SUCCESS;
            if (attributes == INVALID_FILE_ATTRIBUTES) {
                failure = GetLastError();
                if ((failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND) &&
                    (CreateDirectoryW(wide.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)) {
                    failure = ERROR_SUCCESS;
                } else if (failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND) {
                    failure = GetLastError();
                }
            } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                error = level + " is not a folder";
                return false;
            }
            if (failure != ERROR_SUCCESS) {
                error = "cannot create the folder " + level + ": " + std::strerror(ErrnoFromWindows(failure));
                return false;
            }
        }
        if (end == std::string::npos) return true;
    }
}
