// Fuzzes the score file end to end: any file is read as far as it parses, said so once when it is
// damaged, left alone by an end without a record, kept as .bak before a record first writes over
// it, and what is written reads back whole.
#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "world/high_scores.h"
#include "tests/fuzz/fuzz_check.h"

namespace {
std::string work_dir;

std::string ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> Files() {
    std::set<std::string> names;
    DIR* dir = opendir(".");
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.insert(name);
    }
    closedir(dir);
    return names;
}

// Runs f with the game's stderr caught in a string. Only the stdio stream is swapped: sanitizer
// reports write to descriptor 2 and still reach the terminal.
template <typename F>
std::string Said(F f) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* saved = stderr;
    stderr = open_memstream(&buffer, &size);
    f();
    std::fclose(stderr);
    stderr = saved;
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

void RemoveWorkDir() {
    for (const std::string& name : Files()) unlink(name.c_str());
    if (chdir("/") == 0) rmdir(work_dir.c_str());
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every save is fsynced: on tmpfs that costs nothing.
    char pattern[] = "/dev/shm/vandrel-fuzz-XXXXXX";
    char fallback[] = "/tmp/vandrel-fuzz-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr) dir = mkdtemp(fallback);
    if (dir == nullptr || chdir(dir) != 0) std::abort();
    work_dir = dir;
    std::atexit(RemoveWorkDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string backup = std::string(HIGH_SCORE_FILE) + ".bak";
    for (const std::string& name : Files()) unlink(name.c_str());
    {
        std::ofstream out(HIGH_SCORE_FILE, std::ios::binary);
        out << text;
    }
    for (int& value : high_scores) value = 0;  // as at program start

    const std::string load_said = Said(LoadHighScores);
    int values[HIGH_SCORE_COUNT] = {};
    const int read = ParseHighScores(text, values);
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        FUZZ_CHECK(high_scores[i] == (i < read ? values[i] : 0), "score %d", i);
    }
    const std::string warning = read == HIGH_SCORE_COUNT
                                    ? ""
                                    : "vandrel: savedata.dat holds only " + std::to_string(read) +
                                          " readable scores of 10; it will be kept as savedata.dat.bak\n";
    FUZZ_CHECK(load_said == warning, "said '%s'", load_said.c_str());
    FUZZ_CHECK(ReadAll(HIGH_SCORE_FILE) == text, "reading changed the file");

    // The end of a game without a record leaves the file as it is.
    FUZZ_CHECK(Said(SaveHighScores).empty(), "the save at the end said something");
    FUZZ_CHECK(ReadAll(HIGH_SCORE_FILE) == text, "the end of the game rewrote the file");
    FUZZ_CHECK(Files() == std::set<std::string>{HIGH_SCORE_FILE}, "stray files after the end");

    // A record saves the whole table, keeping a damaged file as .bak first.
    int stage = 0;
    while (stage + 1 < HIGH_SCORE_COUNT && high_scores[stage] == INT_MAX) ++stage;
    if (high_scores[stage] < INT_MAX) {
        const std::string save_said = Said([&] { TakeRecord(stage, high_scores[stage] + 1); });
        FUZZ_CHECK(save_said.empty(), "said '%s'", save_said.c_str());
        std::string expected;
        for (int value : high_scores) expected += std::to_string(value) + "\n";
        FUZZ_CHECK(ReadAll(HIGH_SCORE_FILE) == expected, "the saved file differs from the table");
        std::set<std::string> left = {HIGH_SCORE_FILE};
        if (read < HIGH_SCORE_COUNT) {
            left.insert(backup);
            FUZZ_CHECK(ReadAll(backup.c_str()) == text, "the backup is not the damaged file");
        }
        FUZZ_CHECK(Files() == left, "stray or missing files");
    }

    // The next start reads it back whole and silently.
    int saved[HIGH_SCORE_COUNT];
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) saved[i] = high_scores[i];
    for (int& value : high_scores) value = 0;
    const std::string reload_said = Said(LoadHighScores);
    FUZZ_CHECK(reload_said.empty(), "said '%s'", reload_said.c_str());
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) FUZZ_CHECK(high_scores[i] == saved[i], "score %d", i);
    return 0;
}
