// Descriptors 0, 1 and 2 held open.
#include "core/standard_fds.h"

#include <fcntl.h>
#include <unistd.h>

void HoldStandardDescriptors() {
    // open() returns the lowest free number: each call fills the next closed one of 0-2.
    for (;;) {
        int fd = open("/dev/null", O_RDONLY);
        if (fd < 0) return;
        if (fd > 2) {
            close(fd);
            return;
        }
    }
}

int FreeDescriptors(int up_to) {
    int fds[256];
    int count = 0;
    while (count < up_to && count < 256 && (fds[count] = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0) ++count;
    for (int i = 0; i < count; ++i) close(fds[i]);
    return count;
}
