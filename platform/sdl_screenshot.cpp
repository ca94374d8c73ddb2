// PNG screenshots named by date and time, written to a temporary name and renamed when complete.
#include "platform/sdl_screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/atomic_file.h"
#include "core/private_folder.h"
#include "core/regular_file.h"

namespace {

// Names tried within one second: the bare stamp, then the suffixes -2 up to -100.
constexpr int kMaxSameSecond = 100;

}  // namespace

std::string SaveScreenshot(const Framebuffer& picture, const std::string& folder) {
    std::string error;
    if (!MakePrivateFolder(folder, error)) {
        std::fprintf(stderr, "vandrel: cannot save a screenshot: %s\n", error.c_str());
        return "";
    }
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = folder + "/vandrel-" + stamp;
    for (int n = 1; n <= kMaxSameSecond; ++n) {
        const std::string path = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
        // An existing file is never overwritten; when all 100 names are taken, the loop ends with
        // nothing written.
        if (PathTaken(path)) continue;
        const std::string temp = path + ".part";
        // Removes any leftover .part from an earlier failed save so that WritePng starts a new
        // file.
        RemoveFile(temp);
        if (WritePng(picture, temp) && RenameOver(temp, path)) {
            std::fprintf(stderr, "vandrel: screenshot saved as %s\n", path.c_str());
            return path;
        }
        // RemoveFile may change errno, so the write or rename failure is kept for the message
        // below.
        const int why = errno;
        RemoveFile(temp);
        errno = why;
        // Only the first free name is attempted: a failed write is not retried under the next
        // suffix.
        break;
    }
    std::fprintf(stderr, "vandrel: cannot save a screenshot in %s/ (%s)\n", folder.c_str(), std::strerror(errno));
    return "";
}
