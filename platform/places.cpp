// Finding the data folder and the player's folders; creating the latter on first need.
#include "platform/places.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/build_info.h"

namespace {
const char* const GAME_FOLDER = "vandrel";
// A CMake build folder always holds this file and an installed bin/ never does.
const char* const BUILD_TREE_MARK = "CMakeCache.txt";

// Folds . and .. on the text alone, without touching the disk, and drops a trailing slash except
// on the root: "/a/b/../c/" becomes "/a/c", while "/" stays "/".
std::string Normal(const std::string& path) {
    std::string normal = std::filesystem::path(path).lexically_normal().string();
    if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

// Keeps the text before the last slash: "/usr/bin/vandrel" gives "/usr/bin", "/vandrel" gives "/",
// and a bare "vandrel" gives ".".
std::string Parent(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Only a regular file counts, so a folder that carries the build mark's name does not make a build
// tree.
bool IsFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool CurrentFolder(std::string& folder, std::string& error) {
    std::vector<char> buffer(4096);
    // On ERANGE the buffer doubles from 4096 bytes; any other error, or a buffer past 1 MiB that
    // is still too small, is reported.
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) {
            error = std::string("cannot tell the working folder: ") + std::strerror(errno);
            return false;
        }
        buffer.resize(buffer.size() * 2);
    }
    folder = buffer.data();
    return true;
}

// The folder every per-user file goes to when one is named, "" when none is.
bool OverrideFolder(const std::string& option, const EnvLookup& env, std::string& folder, std::string& error) {
    if (!option.empty()) {
        if (option[0] == '/') {
            folder = Normal(option);
            return true;
        }
        std::string here;
        if (!CurrentFolder(here, error)) return false;
        // A relative option is fixed against the working folder now, so the result stays the same
        // whatever folder is current later.
        folder = Normal(here + "/" + option);
        return true;
    }
    const char* value = env("VANDREL_DATA_DIR");
    // When the variable is unset, folder stays empty, which FindPlaces reads as no override; a
    // value that is set but empty falls through to the error below.
    if (value == nullptr) return true;
    // A relative value would follow whichever folder the game is started from.
    if (value[0] != '/') {
        error = *value == '\0' ? "VANDREL_DATA_DIR is empty: give it an absolute path or unset it"
                               : "VANDREL_DATA_DIR must be an absolute path";
        return false;
    }
    folder = Normal(value);
    return true;
}

// $VAR when it is an absolute path (the XDG rule ignores any other value), else home + fallback.
bool XdgFolder(const char* var, const char* fallback, const EnvLookup& env, const std::string& account_home,
               std::string& folder, std::string& error) {
    const char* value = env(var);
    if (value != nullptr && value[0] == '/') {
        folder = Normal(std::string(value) + "/" + GAME_FOLDER);
        return true;
    }
    const char* home = env("HOME");
    // $HOME counts only when it is absolute; otherwise the home from the password database is
    // used.
    std::string base = home != nullptr && home[0] == '/' ? home : account_home;
    if (base.empty() || base[0] != '/') {
        error = "no home folder for the player's files: set HOME or VANDREL_DATA_DIR";
        return false;
    }
    folder = Normal(base + "/" + fallback + "/" + GAME_FOLDER);
    return true;
}
}  // namespace

bool FindPlaces(const std::string& executable, const std::string& data_dir_option, const EnvLookup& env,
                const std::string& home, Places& places, std::string& error) {
    // The reset comes first because the build-tree path returns with its fields still "", meaning
    // the working directory, so nothing may remain from an earlier call.
    places = Places();
    std::string chosen;
    // The override is checked before anything else, so a bad VANDREL_DATA_DIR fails even in a
    // build tree.
    if (!OverrideFolder(data_dir_option, env, chosen, error)) return false;
    bool build_tree = !executable.empty() && IsFile(Parent(executable) + "/" + BUILD_TREE_MARK);
    if (!build_tree) {
        // Without the executable's path, the data folder is the one fixed at build time; with it,
        // the data folder is a path relative to the executable's folder.
        places.data = executable.empty() ? Normal(VANDREL_DATA_FALLBACK)
                                         : Normal(Parent(executable) + "/" + VANDREL_DATA_FROM_BIN);
    }
    if (!chosen.empty()) {
        places.user_data = places.config = chosen;
        return true;
    }
    if (build_tree) return true;
    // The && short-circuits: config is looked up only after user data succeeds, so error holds the
    // reason for the first failure.
    return XdgFolder("XDG_DATA_HOME", ".local/share", env, home, places.user_data, error) &&
           XdgFolder("XDG_CONFIG_HOME", ".config", env, home, places.config, error);
}

std::string ExecutablePath() {
    std::vector<char> buffer(4096);
    for (;;) {
        // readlink writes no terminator and truncates without saying so, so a result that fills
        // the whole buffer may be cut; the buffer then doubles and the link is read again.
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return "";
        if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
        if (buffer.size() > (1u << 20)) return "";
        buffer.resize(buffer.size() * 2);
    }
}

std::string AccountHome() {
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    // A lookup error, a missing entry, or an entry too large for the 16 KiB buffer all give "".
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return "";
    return found->pw_dir != nullptr ? found->pw_dir : "";
}

std::string InFolder(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}
