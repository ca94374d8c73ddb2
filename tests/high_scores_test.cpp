// The score file: lenient reading, whole-file writing, records saved when taken, nothing lost.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "world/high_scores.h"
#include "tests/temp_dir.h"

namespace {
std::string Scores() {
    std::string text;
    for (int value : high_scores) text += std::to_string(value) + " ";
    return text;
}

void ResetScores() {
    for (int& value : high_scores) value = 0;
    SetHighScoreSaving(true);
}

int RunShell(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string TEN = "0\n100\n200\n300\n400\n500\n600\n700\n800\n900\n";
}  // namespace

TEST(HighScores, ParsesLikeScanfWithoutOverflow) {
    struct Case {
        const char* text;
        int read;
        int first;  // values[0] when read > 0
        int last;   // values[read - 1]
    } cases[] = {
        {"0\n100\n200\n300\n400\n500\n600\n700\n800\n900\n", 10, 0, 900},
        {"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n", 10, 1, 10},
        {"  1 2\t3\n\n4 5 6 7 8 9 10 11 junk", 10, 1, 10},
        {"5\n6\n", 2, 5, 6},
        {"5\n6\nx\n7\n", 2, 5, 6},
        {"12abc 4", 1, 12, 12},
        {"-2147483648 2147483647 +5", 3, -2147483648, 5},
        {"1 2147483648 3", 1, 1, 1},
        {"1 99999999999999999999999999 3", 1, 1, 1},
        {"- 4", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const auto& c : cases) {
        int values[HIGH_SCORE_COUNT] = {};
        int read = ParseHighScores(c.text, values);
        EXPECT_EQ(read, c.read) << c.text;
        if (read > 0 && read == c.read) {
            EXPECT_EQ(values[0], c.first) << c.text;
            EXPECT_EQ(values[read - 1], c.last) << c.text;
        }
    }
}

TEST(HighScores, RoundTripsThroughTheFile) {
    TempDir dir;
    ResetScores();
    dir.Write(HIGH_SCORE_FILE, TEN);
    LoadHighScores();
    EXPECT_EQ(high_scores[3], 300);
    TakeRecord(9, 901);
    EXPECT_EQ(dir.Read(HIGH_SCORE_FILE), "0\n100\n200\n300\n400\n500\n600\n700\n800\n901\n");
    EXPECT_FALSE(dir.Exists("savedata.dat.bak"));
}

TEST(HighScores, AMissingFileMeansZerosAndIsCreatedOnSave) {
    TempDir dir;
    ResetScores();
    high_scores[2] = 55;  // left from before: a missing file must not keep stale values
    ResetScores();
    LoadHighScores();
    EXPECT_EQ(Scores(), "0 0 0 0 0 0 0 0 0 0 ");
    SaveHighScores();
    EXPECT_EQ(dir.Read(HIGH_SCORE_FILE), "0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n");
}

TEST(HighScores, AnUnreadableFileIsKeptAsBackupBeforeItIsOverwritten) {
    TempDir dir;
    ResetScores();
    const std::string damaged = "40\n30\nx20\n10\n";
    dir.Write(HIGH_SCORE_FILE, damaged);
    LoadHighScores();
    EXPECT_EQ(Scores(), "40 30 0 0 0 0 0 0 0 0 ");
    EXPECT_EQ(dir.Read(HIGH_SCORE_FILE), damaged);  // reading changes nothing
    SaveHighScores();  // nothing new to save: the end of the game leaves it alone
    EXPECT_EQ(dir.Read(HIGH_SCORE_FILE), damaged);
    EXPECT_FALSE(dir.Exists("savedata.dat.bak"));
    TakeRecord(5, 10);
    EXPECT_EQ(dir.Read("savedata.dat.bak"), damaged);
    EXPECT_EQ(dir.Read(HIGH_SCORE_FILE), "40\n30\n0\n0\n0\n10\n0\n0\n0\n0\n");
    // Only the first overwrite backs up: the backup is never replaced by our own file.
    TakeRecord(0, 41);
    EXPECT_EQ(dir.Read("savedata.dat.bak"), damaged);
    EXPECT_FALSE(dir.Exists("savedata.dat.bak.1"));
}

TEST(HighScores, ARecordIsTakenOnlyWhenStrictlyHigherAndSavedAtOnce) {
    TempDir dir;
    ResetScores();
    high_scores[4] = 100;
    TakeRecord(4, 100);
    EXPECT_FALSE(dir.Exists(HIGH_SCORE_FILE));
    TakeRecord(4, 101);
    EXPECT_EQ(high_scores[4], 101);
    EXPECT_EQ(dir.Read(HIGH_SCORE_FILE), "0\n0\n0\n0\n101\n0\n0\n0\n0\n0\n");
    TakeRecord(10, 5000);  // no slot past the table
    TakeRecord(-1, 5000);
    EXPECT_EQ(dir.Read(HIGH_SCORE_FILE), "0\n0\n0\n0\n101\n0\n0\n0\n0\n0\n");
    SetHighScoreSaving(false);
    TakeRecord(0, 10);
    EXPECT_EQ(high_scores[0], 10);
    EXPECT_EQ(dir.Read(HIGH_SCORE_FILE), "0\n0\n0\n0\n101\n0\n0\n0\n0\n0\n");
    ResetScores();
}

// Another copy of the game in the same directory saves between our records: the file keeps the
// higher score of each stage, and the table in memory takes the other copy's records too.
TEST(HighScores, ASaveMergesWhatAnotherCopyWroteMeanwhile) {
    TempDir dir;
    ResetScores();
    dir.Write(HIGH_SCORE_FILE, TEN);
    LoadHighScores();
    dir.Write(HIGH_SCORE_FILE, "0\n100\n250\n300\n400\n500\n600\n700\n800\n999\n");
    TakeRecord(1, 150);
    EXPECT_EQ(dir.Read(HIGH_SCORE_FILE), "0\n150\n250\n300\n400\n500\n600\n700\n800\n999\n");
    EXPECT_EQ(high_scores[9], 999);
    TakeRecord(9, 950);  // beats what this copy had, not what the other saved: no record
    EXPECT_EQ(dir.Read(HIGH_SCORE_FILE), "0\n150\n250\n300\n400\n500\n600\n700\n800\n999\n");
    // The other copy saves again; this one ends with nothing new and leaves the file alone.
    dir.Write(HIGH_SCORE_FILE, "5\n150\n250\n300\n400\n500\n600\n700\n800\n999\n");
    SaveHighScores();
    EXPECT_EQ(dir.Read(HIGH_SCORE_FILE), "5\n150\n250\n300\n400\n500\n600\n700\n800\n999\n");
    ResetScores();
}

// Faults met by the real program: it plays on, says so once, and the old file stays whole.
TEST(HighScores, TheGameSurvivesFilesItCannotReadOrWrite) {
    TempDir dir;
    const std::string game = VANDREL_BINARY;
    dir.Write("record.keys", "0\n2 Z\n3\n");  // start stage 0; the frames end it with no record

    dir.Write(HIGH_SCORE_FILE, "7\nseven\n");
    EXPECT_EQ(RunShell(game + " --headless --seed 1 --frames 5 2>err.txt"), 0);
    EXPECT_EQ(dir.Read("err.txt"),
              "vandrel: savedata.dat holds only 1 readable scores of 10; it will be kept as savedata.dat.bak\n"
              "high_scores 7 0 0 0 0 0 0 0 0 0\n");
    EXPECT_EQ(dir.Read(HIGH_SCORE_FILE), "7\nseven\n");  // no record: the file is left as it was

    // A full disk: no byte can be written (stderr goes through a pipe, which the limit spares);
    // with no record to save, the end of the game tries no write.
    dir.Write(HIGH_SCORE_FILE, TEN);
    dir.Write("full_disk.sh", "ulimit -f 0\nexec \"$@\"\n");
    EXPECT_EQ(RunShell("bash -c 'set -o pipefail; bash full_disk.sh " + game +
                       " --headless --seed 1 --frames 5 2>&1 >/dev/null | cat >err.txt'"),
              0);
    EXPECT_EQ(dir.Read(HIGH_SCORE_FILE), TEN);
    std::string err = dir.Read("err.txt");
    EXPECT_EQ(err.find("cannot save savedata.dat"), std::string::npos) << err;

    // A working directory that is gone: nothing can be created in it.
    EXPECT_EQ(RunShell("mkdir gone && cd gone && rmdir ../gone && " + game +
                       " --headless --seed 1 --input " + dir.File("record.keys") + " --frames 5 2>" +
                       dir.File("err.txt")),
              0);
    err = dir.Read("err.txt");
    EXPECT_EQ(err.find("vandrel: cannot save savedata.dat ("), 0u) << err;
    EXPECT_NE(err.find("high_scores 0 0 0 0 0 0 0 0 0 0\n"), std::string::npos) << err;
}
