// gamecontrollerdb.txt: a mapping in SDL's format is taken, a broken file is said in one line,
// a missing one is no error.
#include <gtest/gtest.h>

#include <SDL.h>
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
