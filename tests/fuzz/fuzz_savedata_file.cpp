// Fuzzes the score file end to end: any file is read as far as it parses, said so once when it is
// damaged, kept as .bak before it is first written over, and what is written reads back whole.
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "shell/high_scores.h"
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

    const std::string save_said = Said(SaveHighScores);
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

    // The next start reads it back whole and silently.
    for (int& value : high_scores) value = 0;
    const std::string reload_said = Said(LoadHighScores);
    FUZZ_CHECK(reload_said.empty(), "said '%s'", reload_said.c_str());
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) FUZZ_CHECK(high_scores[i] == (i < read ? values[i] : 0), "score %d", i);
    return 0;
}
