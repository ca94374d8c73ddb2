// Screenshots: the folder is made private like the player's other folders, and a full disk is
// reported as a full disk.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/sdl_screenshot.h"

TEST(Screenshot, TheFolderIsMadePrivate) {
    char top[] = "/tmp/vandrel_shots_XXXXXX";
    ASSERT_NE(mkdtemp(top), nullptr);
    const std::string folder = std::string(top) + "/screenshots";
    Framebuffer picture;
    testing::internal::CaptureStderr();
    const std::string path = SaveScreenshot(picture, folder);
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(path.empty());
    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::remove(path.c_str());
    rmdir(folder.c_str());
    rmdir(top);
}

// On a file system with no room left (a small tmpfs in a mount namespace of a child of its own).
TEST(Screenshot, AFullDiskIsToldAsSuch) {
    char top[] = "/tmp/vandrel_full_XXXXXX";
    ASSERT_NE(mkdtemp(top), nullptr);
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(pipe_fds[1], 2);
        if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", top, "tmpfs", 0, "size=64k") != 0) {
            _exit(77);
        }
        // Fill it: the last block the screenshot could use is taken.
        {
            std::ofstream filler(std::string(top) + "/filler", std::ios::binary);
            std::string block(4096, 'x');
            while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
            }
        }
        Framebuffer picture;
        _exit(SaveScreenshot(picture, top).empty() ? 0 : 1);
    }
    close(pipe_fds[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    rmdir(top);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace here";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    EXPECT_NE(said.find("(No space left on device)"), std::string::npos) << said;
}
