// settings.ini and key bindings: round trip, bad lines, damaged files, unwritable folders, swaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

#include "platform/bindings.h"
#include "platform/key_names.h"
#include "platform/platform.h"
#include "run/setup/settings.h"
#include "tests/temp_dir.h"

namespace {

// Builds Settings with many fields moved off their defaults, so a round trip that loses any of
// them fails the equality check. The fire key and the pause button are rebound through RebindKey
// and RebindButton, and the test expects each of those calls to succeed.
Settings Changed() {
    Settings settings;
    settings.music_volume = 30;
    settings.effects_volume = 0;
    settings.fullscreen = true;
    settings.scaling = Scaling::FILL;
    settings.pace = FramePace::DISPLAY;
    settings.replays_kept = 7;
    settings.online_scores = true;
    settings.score_server = "http://127.0.0.1:8080";
    settings.player_name = "ada_L.-9";
    settings.ask_before_quit = false;
    settings.hitbox_when_slow = true;
    // KeyByName fills this only on success, so it starts at zero.
    uint8_t space = 0;
    EXPECT_TRUE(KeyByName("Space", space));
    EXPECT_TRUE(RebindKey(settings.bindings, ACTION_FIRE, space));
    EXPECT_TRUE(RebindButton(settings.bindings, PAD_ACTION_PAUSE, 3));
    return settings;
}

}  // namespace

TEST(Settings, RoundTripThroughTheFile) {
    TempDir dir;
    const Settings settings = Changed();
    ASSERT_TRUE(SaveSettings(dir.File("settings.ini"), settings));
    EXPECT_TRUE(LoadSettings(dir.File("settings.ini")) == settings);
    // Keys are written to the file by name, not by code.
    EXPECT_NE(dir.Read("settings.ini").find("key_fire = Space\n"), std::string::npos);
    // A missing file is not an error: loading it gives plain defaults.
    EXPECT_TRUE(LoadSettings(dir.File("missing.ini")) == Settings());
}

// Each bad line must be rejected on its own and reported once with its line number. The lines
// around it still apply.
TEST(Settings, BadLinesFallBackAloneAndAreNamed) {
    struct Case {
        const char* line;
        // Matched as a substring of the one reported problem, so a short phrase such as "bad
        // value" is enough for the cases whose exact wording is not pinned.
        const char* problem;  // part of the message; "" when the line is good
    } cases[] = {
        {"music_volume = 105", "bad value '105' for music_volume"},
        {"music_volume = 35", "bad value '35' for music_volume"},
        {"music_volume = -10", "bad value"},
        {"effects_volume=", "bad value"},
        {"scaling = blurry", "bad value 'blurry' for scaling"},
        {"replays_kept = 0", "bad value '0' for replays_kept"},
        {"replays_kept = 100001", "bad value"},
        {"replays_kept = 12x", "bad value"},
        {"replays_kept = 250", ""},
        {"online_scores = maybe", "bad value 'maybe' for online_scores"},
        {"online_scores = on", ""},
        {"score_server = ftp://example.org", "bad value"},
        {"score_server = http://", "bad value"},
        {"score_server = http://a b", "bad value"},
        {"score_server = https://scores.example.org:8443/vandrel", ""},
        {"player_name = ada lovelace", "bad value"},
        {"player_name = abcdefghijklmnopqrstuvwxy", "bad value"},
        {"player_name = \xc3\xa9", "bad value"},
        {"player_name = ", ""},
        {"ask_before_quit = maybe", "bad value 'maybe' for ask_before_quit"},
        {"hitbox_when_slow = yes please", "bad value"},
        {"ask_before_quit = off", ""},
        {"key_fire = Escape", "bad value 'Escape' for key_fire"},
        {"key_fire = F1", "bad value"},
        {"key_fire = Nonsense", "bad value"},
        {"pad_fire = Guide", "bad value"},
        {"pad_fire = D-pad Up", "bad value"},
        {"volume_of_everything = 3", "unknown key 'volume_of_everything'"},
        {"just words", "no '='"},
        {"  # a comment", ""},
        {"", ""},
    };
    // The case line ends in "\r\n", so every case also checks that a CR before the newline is
    // tolerated.
    for (const Case& c : cases) {
        // The bad line sits between two good ones, which must survive it.
        const std::string text = "fullscreen = yes\n" + std::string(c.line) + "\r\nmusic_volume = 40\n";
        std::vector<std::string> problems;
        const Settings settings = ParseSettings(text, problems);
        EXPECT_TRUE(settings.fullscreen) << c.line;
        if (std::string(c.line).rfind("music_volume", 0) != 0) {
            EXPECT_EQ(settings.music_volume, 40) << c.line;
        }
        // These stay at their defaults even when the bad line names them: a rejected value never
        // overwrites a field.
        EXPECT_EQ(settings.effects_volume, VOLUME_MAX) << c.line;
        EXPECT_EQ(settings.scaling, Scaling::SHARP) << c.line;
        EXPECT_EQ(settings.bindings.keys[ACTION_FIRE], KEY_Z) << c.line;
        if (*c.problem == '\0') {
            EXPECT_TRUE(problems.empty()) << c.line;
        } else {
            ASSERT_EQ(problems.size(), 1u) << c.line;
            EXPECT_NE(problems[0].find("line 2: "), std::string::npos) << problems[0];
            EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        }
    }
}

// Up is already bound to an action and A is already the pad's fire button, so each rebinding
// clashes and is reported. memcmp then checks, byte by byte, that the whole Bindings struct is
// still the default. The later music_volume line still applies.
TEST(Settings, ClashingBindingsFromTheFileAreNotUsed) {
    std::vector<std::string> problems;
    const Settings settings = ParseSettings("key_fire = Up\npad_slow = A\nmusic_volume = 20\n", problems);
    EXPECT_EQ(problems.size(), 2u);
    const Bindings defaults = DefaultBindings();
    EXPECT_EQ(std::memcmp(&settings.bindings, &defaults, sizeof(Bindings)), 0);
    EXPECT_EQ(settings.music_volume, 20);
}

TEST(Settings, UnreadableFileIsKeptAsBak) {
    TempDir dir;
    // 21 bytes: the 18 characters of "music_volume = 10\n", then NUL, 0x01 and 0x02. The explicit
    // length keeps the NUL, where a C string would stop.
    const std::string binary("music_volume = 10\n\0\x01\x02", 21);
    dir.Write("settings.ini", binary);
    testing::internal::CaptureStderr();
    // The file holds a valid first line, but it is treated as unreadable as a whole. Loading gives
    // only defaults, the file is renamed to settings.ini.bak with its bytes unchanged, and exactly
    // one line goes to stderr.
    EXPECT_TRUE(LoadSettings(dir.File("settings.ini")) == Settings());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("settings.ini.bak"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_FALSE(dir.Exists("settings.ini"));
    EXPECT_EQ(dir.Read("settings.ini.bak"), binary);
}

// A pipe with no writer would block a plain open for ever; a folder cannot be read. Neither is
// moved aside, and the game starts on defaults with one line.
TEST(Settings, PipeOrFolderInItsPlaceIsRefusedAndLeft) {
    struct Case {
        const char* what;
        bool pipe;
        // The phrase expected in the single stderr line.
        const char* said;
    };
    const Case cases[] = {{"pipe", true, "it is a pipe, not a regular file"}, {"folder", false, "it is a directory"}};
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.File("settings.ini");
        // mkfifo makes a named pipe that nothing writes to; mkdir puts a folder where the file
        // should be.
        ASSERT_EQ(c.pipe ? mkfifo(path.c_str(), 0600) : mkdir(path.c_str(), 0700), 0) << c.what;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(LoadSettings(path) == Settings()) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        EXPECT_NE(err.find("left as it is"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // Unlike an unreadable regular file, neither is renamed to .bak.
        EXPECT_TRUE(dir.Exists("settings.ini")) << c.what;
        EXPECT_FALSE(dir.Exists("settings.ini.bak")) << c.what;
    }
}

// Both saves fail because the folder does not exist. Together the two failures print only one
// line, so a repeated failure adds no new message.
TEST(Settings, UnwritableFolderPlaysOnWithOneLine) {
    TempDir dir;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveSettings(dir.File("no_such_folder/settings.ini"), Changed()));
    EXPECT_FALSE(SaveSettings(dir.File("no_such_folder/settings.ini"), Settings()));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST(Bindings, RebindingSwapsAndRefusesReservedKeys) {
    Bindings bindings = DefaultBindings();
    // By default FIRE is on Z and SLOW on X. Binding FIRE to X swaps the two rather than leaving X
    // on both actions.
    ASSERT_TRUE(RebindKey(bindings, ACTION_FIRE, KEY_X));  // X was SLOW: the two trade places
    EXPECT_EQ(bindings.keys[ACTION_FIRE], KEY_X);
    EXPECT_EQ(bindings.keys[ACTION_SLOW], KEY_Z);
    // Each reserved key is refused, and a refusal leaves UP where it was.
    for (uint8_t reserved : {uint8_t(KEY_ESCAPE), KEY_F11, KEY_F12, KEY_SETTINGS, KEY_LEFT_ALT, uint8_t(0x00)}) {
        EXPECT_FALSE(RebindKey(bindings, ACTION_UP, reserved)) << int(reserved);
    }
    EXPECT_EQ(bindings.keys[ACTION_UP], KEY_UP);
    // BACK takes button 0 from FIRE, and FIRE ends on 4, the button BACK gives up in the trade.
    ASSERT_TRUE(RebindButton(bindings, PAD_ACTION_BACK, 0));  // A was FIRE
    EXPECT_EQ(bindings.pad[PAD_ACTION_FIRE], 4);
    EXPECT_FALSE(RebindButton(bindings, PAD_ACTION_FIRE, 5));   // Guide
    EXPECT_FALSE(RebindButton(bindings, PAD_ACTION_FIRE, 11));  // D-pad
    // After the swaps and the refusals, the bindings still pass BindingsValid.
    EXPECT_TRUE(BindingsValid(bindings));
}
