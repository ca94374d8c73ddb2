// The admin commands, one line of output a run, a change or a removal.
#include "server/admin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "server/players.h"
#include "server/store.h"

namespace {
// Exit status 2 means a bad command line, kept apart from 1, which means the store could not be
// opened.
int Usage() {
    std::fputs("usage: vandrel-scores admin --db DB list | remove RUN | remove-player NAME | "
               "remove-version game|math VERSION | retry RUN|all | diff\n",
               stderr);
    return 2;
}

// "none" for a run with no status. Otherwise it reads "<status> stage 3 score 1200 4500 passes",
// with the daily board and the reason added only when set.
std::string Verdict(const StoredRun& r) {
    if (r.status.empty()) return "none";
    std::string text = r.status + " stage " + std::to_string(r.stage) + " score " + std::to_string(r.score) + " " +
                       std::to_string(r.passes) + " passes";
    if (!r.board_day.empty()) text += " daily " + r.board_day;
    if (!r.reason.empty()) text += ": " + r.reason;
    return text;
}

// The runs whose verdicts differ between the generation served before and the one served now (or
// being built).
int Diff(Store& store) {
    int from = 0, to = 0;
    const std::vector<VerdictChange> changes = store.DiffGenerations(from, to);
    // A from of 0 means the store holds only one generation, so there is nothing to compare.
    if (from == 0) {
        std::printf("one generation of the tables: nothing to compare\n");
        return 0;
    }
    for (const VerdictChange& c : changes) {
        std::printf("%s %s: %s -> %s\n", c.id.c_str(), c.player.c_str(), Verdict(c.before).c_str(),
                    Verdict(c.after).c_str());
    }
    // The plural follows the count: 1 gives "1 run differs", 2 gives "2 runs differ".
    std::printf("generation %d -> %d: %zu run%s differ%s\n", from, to, changes.size(), changes.size() == 1 ? "" : "s",
                changes.size() == 1 ? "s" : "");
    return 0;
}
}  // namespace

int AdminMain(int argc, char** argv) {
    // The arguments start at "--db": argv[1] is the store and argv[2] the command. The store is
    // opened before any command is checked.
    if (argc < 3 || std::strcmp(argv[0], "--db") != 0) return Usage();
    std::string error;
    std::unique_ptr<Store> store = OpenStore(argv[1], error);
    if (!store) {
        std::fprintf(stderr, "vandrel-scores: %s\n", error.c_str());
        return 1;
    }
    const std::string command = argv[2];
    if (command == "list" && argc == 3) {
        for (const StoredRun& r : store->ListRuns()) {
            // One line per run. A missing address shows as "?", and the daily board and reason
            // appear only when set.
            std::printf("%s %s %s stage %d score %d %s %lld passes game %s math %d seed %lld %s from %s%s%s "
                        "verifications %d failures %d%s%s\n",
                        r.id.c_str(), r.status.c_str(), r.player.c_str(), r.stage, r.score, r.result.c_str(),
                        static_cast<long long>(r.passes), r.game.c_str(), r.math, static_cast<long long>(r.seed),
                        r.date.c_str(), r.address.empty() ? "?" : r.address.c_str(),
                        r.board_day.empty() ? "" : " daily ", r.board_day.c_str(), r.verifications, r.failures,
                        r.reason.empty() ? "" : ": ", r.reason.c_str());
        }
        return 0;
    }
    if (command == "diff" && argc == 3) return Diff(*store);
    if (command == "retry" && argc == 4) {
        // The argument, a run or "all", is passed to RetryHeld as given.
        const int retried = store->RetryHeld(argv[3]);
        std::printf("%d run%s back in the queue\n", retried, retried == 1 ? "" : "s");
        return 0;
    }
    // Stays -1 when no removal form matches the command and argument count. An unknown command or
    // a wrong count therefore ends in Usage.
    int removed = -1;
    if (command == "remove" && argc == 4) removed = store->RemoveRun(argv[3]);
    if (command == "remove-player" && argc == 4) removed = store->RemovePlayer(NameKey(argv[3]));
    if (command == "remove-version" && argc == 5 && std::strcmp(argv[3], "game") == 0) {
        removed = store->RemoveGameVersion(argv[4]);
    }
    if (command == "remove-version" && argc == 5 && std::strcmp(argv[3], "math") == 0) {
        char* end = nullptr;
        // The whole argument must be digits; an empty argument or one like "3x" gets the usage
        // text.
        long math = std::strtol(argv[4], &end, 10);
        if (*argv[4] == '\0' || *end != '\0') return Usage();
        removed = store->RemoveMathVersion(static_cast<int>(math));
    }
    if (removed < 0) return Usage();
    std::printf("removed %d run%s\n", removed, removed == 1 ? "" : "s");
    return 0;
}
