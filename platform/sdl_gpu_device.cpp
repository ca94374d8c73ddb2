// Looking for a GPU device node: Mesa's DRM nodes in /dev/dri, or NVIDIA's control node.
#include "platform/sdl_gpu_device.h"

#include <dirent.h>
#include <unistd.h>

#include <cstring>

bool HasGpuDevice() {
    bool found = false;
    if (DIR* dri = opendir("/dev/dri")) {
        while (const dirent* entry = readdir(dri)) {
            const char* name = entry->d_name;
            found = found || std::strncmp(name, "render", 6) == 0 || std::strncmp(name, "card", 4) == 0;
        }
        closedir(dri);
    }
    return found || access("/dev/nvidiactl", F_OK) == 0;
}
