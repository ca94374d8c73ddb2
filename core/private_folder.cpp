// Making the player's folders, each missing level with mode 0700.
#include "core/private_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

bool MakePrivateFolder(const std::string& folder, std::string& error) {
    if (folder.empty()) return true;
    // Each missing level in turn, from the top, so the ones made here are all 0700.
    for (std::string::size_type end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        std::string level = folder.substr(0, end);
        struct stat info;
        if (stat(level.c_str(), &info) != 0) {
            if (errno != ENOENT || (mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)) {
                error = "cannot create the folder " + level + ": " + std::strerror(errno);
                return false;
            }
        } else if (!S_ISDIR(info.st_mode)) {
            error = level + " is not a folder";
            return false;
        }
        if (end == std::string::npos) return true;
    }
}
