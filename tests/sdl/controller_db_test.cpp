// gamecontrollerdb.txt: a mapping in SDL's format is taken, a broken file is said in one line,
// a missing one is no error.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sdl_backend.h"

namespace {

constexpr const char* kGuid = "03000000aaaa0000bbbb000000000000";

std::string WriteTemp(const std::string& text) {
    char path[] = "/tmp/vandrel_pads_XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    return path;
}

}  // namespace

TEST(ControllerDb, MappingsAreLoadedFromTheSettingsFolder) {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SdlBackend backend;
    const std::string good = WriteTemp(std::string("# a pad SDL does not know\n") + kGuid +
                                       ",Vandrel Test Pad,a:b0,b:b1,start:b7,back:b6,platform:Linux,\n");
    EXPECT_TRUE(backend.LoadControllerMappings(good));
    char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(kGuid));
    ASSERT_NE(mapping, nullptr);
    EXPECT_NE(std::string(mapping).find("Vandrel Test Pad"), std::string::npos);
    SDL_free(mapping);

    EXPECT_TRUE(backend.LoadControllerMappings("/nonexistent/gamecontrollerdb.txt"));
    const std::string folder = "/tmp";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(backend.LoadControllerMappings(folder));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("vandrel: "), std::string::npos);
    std::remove(good.c_str());
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Read like savedata.dat: a FIFO is refused at once instead of blocking start-up, and a file of a
// hundred thousand mappings (minutes in SDL, whose cost grows with the square of their number)
// loads its first few thousand in a moment and says so in one line.
TEST(ControllerDb, AFifoOrAHugeFileNeverHoldsUpTheStart) {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SdlBackend backend;
    char folder[] = "/tmp/vandrel_pads_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string fifo = std::string(folder) + "/gamecontrollerdb.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(backend.LoadControllerMappings(fifo));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot read " + fifo), std::string::npos) << said;
    std::remove(fifo.c_str());
    rmdir(folder);

    std::string many;
    char line[128];
    for (int i = 0; i < 100000; ++i) {
        std::snprintf(line, sizeof line, "03000000%08x0000%012x,Pad %d,a:b0,b:b1,platform:Linux,\n", i, i, i);
        many += line;
    }
    many.resize(1 << 20);  // just the size limit, cut in the middle of a line
    const std::string huge = WriteTemp(many);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(backend.LoadControllerMappings(huge));
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "vandrel: " + huge + " holds more than 4000 mappings; only the first are loaded\n");
    std::snprintf(line, sizeof line, "03000000%08x0000%012x", 3999, 3999);
    char* last = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(line));
    EXPECT_NE(last, nullptr);
    SDL_free(last);
    std::snprintf(line, sizeof line, "03000000%08x0000%012x", 4000, 4000);
    EXPECT_EQ(SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(line)), nullptr);
    std::remove(huge.c_str());

    many += "one more line\n";
    const std::string too_large = WriteTemp(many);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(backend.LoadControllerMappings(too_large));
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "vandrel: " + too_large + " is larger than 1024 KiB; its mappings are not loaded\n");
    std::remove(too_large.c_str());
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
