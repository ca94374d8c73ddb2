// Where the game finds its data and keeps each player's files, and the rule that picks them (on
// Windows another rule, with %APPDATA%, %LOCALAPPDATA% and portable.txt: places_win.cpp).
#pragma once

#include "core/private_folder.h"

#include <functional>
#include <string>

// Reads one environment variable: null when it is not set.
using EnvLookup = std::function<const char*(const char*)>;

struct Places {
    // The folder holding sound/; "" for the working directory.
    std::string data;
    // Scores, replays, screenshots; "" for the working directory.
    std::string user_data;
    // Settings; "" for the working directory.
    std::string config;
};

// The rule, first match wins:
// 1. --data-dir DIR (made absolute against the working directory) or else $VANDREL_DATA_DIR (which
//    must be absolute) holds every per-user file; the data is found as in 2 or 3.
// 2. An executable whose folder holds CMakeCache.txt runs from its build tree: data and per-user
//    files in the working directory, as the game has always done there.
// 3. Otherwise the game is installed: data in <executable's folder>/../share/vandrel, per-user
//    files in $XDG_DATA_HOME/vandrel and $XDG_CONFIG_HOME/vandrel (~/.local/share, ~/.config).
// executable is the program's own absolute path, "" when unknown (then the data is looked for
// where the build installs it). home is the account's home from the password database, the
// fallback for an unset $HOME. False with a one-line reason on a bad value.
bool FindPlaces(const std::string& executable, const std::string& data_dir_option, const EnvLookup& env,
                const std::string& home, Places& places, std::string& error);

// The running program's absolute path, "" when the system does not say.
std::string ExecutablePath();
// The current account's home directory from the password database, "" when there is none.
std::string AccountHome();

// A file name inside folder ("" meaning the working directory).
std::string InFolder(const std::string& folder, const std::string& name);

