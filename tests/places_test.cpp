// The rule that picks the data folder and the player's folders, and making those folders.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

#include "platform/places.h"
#include "tests/temp_dir.h"

namespace {
// Table-driven checks of FindPlaces, which takes the executable path, a folder option, an
// environment lookup and an account home. It fills Places with the data, user-data and config
// folders, or sets an error message. From turns a plain map into that lookup, so each case states
// its environment exactly, with an absent name kept apart from an empty value. The later tests
// cover the missing-home error, ExecutablePath, MakePrivateFolder's modes and its failure on a
// file in the path, and InFolder's joining of folder and name.
struct Case {
    const char* name;
    std::string executable;
    std::string option;
    std::map<std::string, std::string> env;
    std::string data, user_data, config;  // expected; "!" + message for an error
};

// The lambda keeps a reference to env and returns pointers into its strings, so it is valid only
// while that map lives; each FindPlaces call below uses it within its case's lifetime.
EnvLookup From(const std::map<std::string, std::string>& env) {
    return [&env](const char* name) -> const char* {
        auto found = env.find(name);
        return found == env.end() ? nullptr : found->second.c_str();
    };
}
}  // namespace

TEST(Places, TheRulePicksEachFolder) {
    TempDir dir;
    // The CMakeCache.txt beside the `build` executable path is what the cases named for the build
    // tree rely on; the installed path has none.
    dir.Write("CMakeCache.txt", "");
    const std::string build = dir.path() + "/vandrel";
    const std::string installed = "/opt/game/bin/vandrel";
    const std::string data = "/opt/game/share/vandrel";
    const std::string home = "/home/ann";
    // The expected values show the rule: a trailing slash or a /./ in the variable is dropped, and
    // a relative option is taken against the build folder. The data folder follows the
    // executable's prefix, with bin replaced by share/vandrel. A missing HOME falls back to the
    // account home passed as /acct.
    const Case cases[] = {
        {"build tree: the working directory", build, "", {{"HOME", home}}, "", "", ""},
        {"build tree with the variable", build, "", {{"VANDREL_DATA_DIR", "/d/"}}, "", "/d", "/d"},
        {"build tree with the option", build, "saves", {}, "", dir.path() + "/saves", dir.path() + "/saves"},
        {"installed: XDG defaults", installed, "", {{"HOME", home}}, data, home + "/.local/share/vandrel",
         home + "/.config/vandrel"},
        {"installed: XDG folders", installed, "", {{"HOME", home}, {"XDG_DATA_HOME", "/x/d"}, {"XDG_CONFIG_HOME", "/x/c"}},
         data, "/x/d/vandrel", "/x/c/vandrel"},
        {"installed: relative XDG values are ignored", installed, "",
         {{"HOME", home}, {"XDG_DATA_HOME", "x/d"}, {"XDG_CONFIG_HOME", ""}}, data, home + "/.local/share/vandrel",
         home + "/.config/vandrel"},
        {"installed: no HOME uses the account's home", installed, "", {}, data, "/acct/.local/share/vandrel",
         "/acct/.config/vandrel"},
        {"installed: the variable holds everything", installed, "", {{"HOME", home}, {"VANDREL_DATA_DIR", "/v/./w"}},
         data, "/v/w", "/v/w"},
        {"installed: the option wins over the variable", installed, "/o", {{"VANDREL_DATA_DIR", "/v"}}, data, "/o",
         "/o"},
        {"a prefix moved anywhere", "/a/b c/bin/vandrel", "", {{"HOME", home}}, "/a/b c/share/vandrel",
         home + "/.local/share/vandrel", home + "/.config/vandrel"},
        {"unknown executable: the configured data folder", "", "", {{"HOME", home}}, "*",
         home + "/.local/share/vandrel", home + "/.config/vandrel"},
        {"a relative variable", installed, "", {{"VANDREL_DATA_DIR", "saves"}}, "!VANDREL_DATA_DIR must be an absolute path", "", ""},
        {"an empty variable", build, "", {{"VANDREL_DATA_DIR", ""}},
         "!VANDREL_DATA_DIR is empty: give it an absolute path or unset it", "", ""},
    };
    for (const Case& c : cases) {
        Places places;
        std::string error;
        bool ok = FindPlaces(c.executable, c.option, From(c.env), "/acct", places, error);
        // For an empty expected data folder this reads the string's terminating null character,
        // which is never '!'.
        if (c.data[0] == '!') {
            EXPECT_FALSE(ok) << c.name;
            EXPECT_EQ(error, c.data.substr(1)) << c.name;
            continue;
        }
        ASSERT_TRUE(ok) << c.name << ": " << error;
        if (c.data == "*") {
            // rfind('/', 0) == 0 tests only that the path begins with a slash, since the test does
            // not fix the configured data folder.
            EXPECT_EQ(places.data.rfind('/', 0), 0u) << c.name << ": " << places.data;
        } else {
            EXPECT_EQ(places.data, c.data) << c.name;
        }
        EXPECT_EQ(places.user_data, c.user_data) << c.name;
        EXPECT_EQ(places.config, c.config) << c.name;
    }
}

TEST(Places, NoHomeAtAllIsAnErrorOnlyForTheInstalledGame) {
    // A relative HOME counts as no home, and the account home passed is empty, so nothing is left
    // for the user folders.
    std::map<std::string, std::string> env = {{"HOME", "relative"}};
    Places places;
    std::string error;
    EXPECT_FALSE(FindPlaces("/usr/bin/vandrel", "", From(env), "", places, error));
    EXPECT_EQ(error, "no home folder for the player's files: set HOME or VANDREL_DATA_DIR");
    env["VANDREL_DATA_DIR"] = "/v";
    // The variable alone is enough, as it supplies both user folders.
    EXPECT_TRUE(FindPlaces("/usr/bin/vandrel", "", From(env), "", places, error)) << error;
}

TEST(Places, TheRunningProgramIsFound) {
    std::string self = ExecutablePath();
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self[0], '/');
    struct stat info;
    EXPECT_EQ(stat(self.c_str(), &info), 0) << self;
}

TEST(Places, MissingFoldersAreMadePrivateAndExistingOnesKept) {
    TempDir dir;
    // shared is made first so that MakePrivateFolder meets an existing folder whose mode it must
    // leave as it is.
    ASSERT_EQ(mkdir(dir.File("shared").c_str(), 0755), 0);
    std::string error;
    ASSERT_TRUE(MakePrivateFolder(dir.File("shared/a/b"), error)) << error;
    struct stat info;
    ASSERT_EQ(stat(dir.File("shared").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    for (const char* made : {"shared/a", "shared/a/b"}) {
        ASSERT_EQ(stat(dir.File(made).c_str(), &info), 0) << made;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
    // Calling it again on folders that already exist succeeds, and an empty path succeeds too.
    EXPECT_TRUE(MakePrivateFolder(dir.File("shared/a/b"), error)) << error;
    EXPECT_TRUE(MakePrivateFolder("", error)) << error;

    dir.Write("file", "");
    // The error names the first part of the path that is a file, not the whole path asked for.
    EXPECT_FALSE(MakePrivateFolder(dir.File("file/x"), error));
    EXPECT_EQ(error, dir.File("file") + " is not a folder");
}

TEST(Places, AFileNameGoesInsideItsFolder) {
    EXPECT_EQ(InFolder("", "savedata.dat"), "savedata.dat");
    EXPECT_EQ(InFolder("/d", "savedata.dat"), "/d/savedata.dat");
}
