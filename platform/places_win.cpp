// Finding the data folder and the player's folders on Windows. The rule, first match wins:
// 1. --data-dir DIR (made absolute against the working folder) or else %VANDREL_DATA_DIR% (which
//    must be absolute) holds every per-user file; the data is found as below.
// 2. An executable whose folder holds CMakeCache.txt runs from its build tree: data and per-user
//    files in the working folder.
// 3. An executable whose folder holds portable.txt is a portable copy: data and per-user files
//    beside it (a copy carried on a USB stick keeps its records with it).
// 4. Otherwise the unpacked zip: data beside the executable (sound\), settings in
//    %APPDATA%\Vandrel, scores, replays and screenshots in %LOCALAPPDATA%\Vandrel. When those
//    variables are unset or not absolute, home\AppData\Roaming and home\AppData\Local stand in.
// Paths are UTF-8 here, with Windows' own separators.
#include "platform/places.h"

#include <windows.h>
#include <shlobj.h>

#include <filesystem>
#include <vector>

#include "core/windows_text.h"

namespace {
const char* const GAME_FOLDER = "Vandrel";
const char* const BUILD_TREE_MARK = "CMakeCache.txt";
const char* const PORTABLE_MARK = "portable.txt";

// Folded dots, Windows separators, no separator at the end but a drive's own (C:\).
std::string Normal(const std::string& path) {
    std::string normal = std::filesystem::u8path(path).lexically_normal().make_preferred().u8string();
    while (normal.size() > 1 && normal.back() == '\\' && !(normal.size() == 3 && normal[1] == ':')) normal.pop_back();
    return normal;
}

std::string Parent(const std::string& path) {
    const std::string::size_type slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    return slash == 2 && path[1] == ':' ? path.substr(0, 3) : path.substr(0, slash);
}

bool IsFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(WideText(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Absolute(const std::string& path, std::string& absolute, std::string& error) {
    const std::wstring wide = WideText(path);
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (n == 0) {
            error = "cannot tell the working folder";
            return false;
        }
        if (n < buffer.size()) break;
        buffer.resize(n);
    }
    absolute = Normal(Utf8Text(buffer.data()));
    return true;
}

// The folder every per-user file goes to when one is named, "" when none is.
bool OverrideFolder(const std::string& option, const EnvLookup& env, std::string& folder, std::string& error) {
    if (!option.empty()) return Absolute(option, folder, error);
    const char* value = env("VANDREL_DATA_DIR");
    if (value == nullptr) return true;
    // A relative value would follow whichever folder the game is started from.
    if (!IsAbsoluteWindowsPath(value)) {
        error = *value == '\0' ? "VANDREL_DATA_DIR is empty: give it an absolute path or unset it"
                               : "VANDREL_DATA_DIR must be an absolute path";
        return false;
    }
    folder = Normal(value);
    return true;
}

// %VAR%\Vandrel when VAR is an absolute path, else home\fallback\Vandrel.
bool AccountFolder(const char* var, const char* fallback, const EnvLookup& env, const std::string& home,
                   std::string& folder, std::string& error) {
    const char* value = env(var);
    if (value != nullptr && IsAbsoluteWindowsPath(value)) {
        folder = Normal(std::string(value) + "\\" + GAME_FOLDER);
        return true;
    }
    if (!IsAbsoluteWindowsPath(home)) {
        error = std::string("no folder for the player's files: set ") + var + " or VANDREL_DATA_DIR";
        return false;
    }
    folder = Normal(home + "\\" + fallback + "\\" + GAME_FOLDER);
    return true;
}
}  // namespace

bool FindPlaces(const std::string& executable, const std::string& data_dir_option, const EnvLookup& env,
                const std::string& home, Places& places, std::string& error) {
    places = Places();
    std::string chosen;
    if (!OverrideFolder(data_dir_option, env, chosen, error)) return false;
    const std::string beside = executable.empty() ? "" : Parent(executable);
    const bool build_tree = !beside.empty() && IsFile(beside + "\\" + BUILD_TREE_MARK);
    if (!build_tree) places.data = beside.empty() ? "" : Normal(beside);
    if (!chosen.empty()) {
        places.user_data = places.config = chosen;
        return true;
    }
    if (build_tree) return true;
    if (!beside.empty() && IsFile(beside + "\\" + PORTABLE_MARK)) {
        places.user_data = places.config = places.data;
        return true;
    }
    return AccountFolder("LOCALAPPDATA", "AppData\\Local", env, home, places.user_data, error) &&
           AccountFolder("APPDATA", "AppData\\Roaming", env, home, places.config, error);
}

std::string ExecutablePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return "";
        if (n < buffer.size()) return Utf8Text(buffer.data());
        if (buffer.size() > (1u << 16)) return "";
        buffer.resize(buffer.size() * 2);
    }
}

std::string AccountHome() {
    wchar_t* profile = nullptr;
    std::string home;
    if (SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &profile) == S_OK) home = Utf8Text(profile);
    CoTaskMemFree(profile);
    return home;
}

std::string InFolder(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "\\" + name;
}
