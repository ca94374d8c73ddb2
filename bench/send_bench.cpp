// Pass times on the game's thread with runs on their way to a live score server, and without.
#include "bench/send_bench.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_platform.h"
#include "bench/scenarios.h"
#include "bench/stats.h"
#include "run/online/online_sender.h"
#include "run/online/outbox.h"

namespace {
// The same seed goes to the recording command and to SendEveryRunOf, so the sender is told to send
// every run of the seed the runs were recorded with.
constexpr uint32_t RECORD_SEED = 5;
// The heaviest field the game makes: what a pass costs is most likely to show a stall there.
constexpr int HEAVY_STAGE = 5;
// Passed to Finish after the sending play: a minute, in milliseconds.
constexpr int FINISH_GRACE_MS = 60000;
constexpr double FRAME_MS = 17;

// Strictly longer than FRAME_MS, so a pass of exactly 17 ms is not counted late.
int Late(const std::vector<double>& passes) {
    return static_cast<int>(std::count_if(passes.begin(), passes.end(), [](double ms) { return ms > FRAME_MS; }));
}
// Any 64 hex digits make a token; the server keeps the name for the first one it sees.
const char* const BENCH_TOKEN = "5eed5eed5eed5eed5eed5eed5eed5eed5eed5eed5eed5eed5eed5eed5eed5eed";

// A session of short runs of stage 0, each left with T after a length of its own, so each file
// differs; the sender is told to send every run of this seed.
std::string ShortRunKeys(int runs, int64_t& passes) {
    std::string keys = "0\n";
    // Worked trace: run 0 is 40 passes long, with Z at 2, its release at 3, T at 43 and its
    // release at 44, and the next run starts at 47; run 1 is 47 long and starts the run after it
    // at 99.
    int64_t frame = 2;
    for (int n = 0; n < runs; ++n) {
        // Each run is 7 passes longer than the one before, which is what makes every recorded file
        // differ.
        const int64_t length = 40 + 7 * n;
        keys += std::to_string(frame) + " Z\n" + std::to_string(frame + 1) + "\n" +
                std::to_string(frame + 1 + length) + " T\n" + std::to_string(frame + 2 + length) + "\n";
        frame += length + 5;
    }
    keys += std::to_string(frame) + " ESC\n";
    // The session ends ten passes after ESC.
    passes = frame + 10;
    return keys;
}

struct ServerProcess {
    pid_t pid = -1;
    std::string url;
};

// vandrel-scores on a port the kernel picks; its address from the line it prints once listening.
ServerProcess StartServer(const std::string& binary, const std::string& db) {
    int out[2];
    if (pipe(out) != 0) return {};
    const std::string devnull = "/dev/null";
    pid_t pid = fork();
    if (pid == 0) {
        int quiet = open(devnull.c_str(), O_WRONLY);
        // The child's output goes into the pipe and its errors to /dev/null; if any step fails it
        // exits with 127 and prints nothing, so the parent sees no listening line.
        if (quiet < 0 || dup2(out[1], 1) < 0 || dup2(quiet, 2) < 0) _exit(127);
        close(out[0]);
        // Port 0 lets the kernel pick a free port.
        execl(binary.c_str(), binary.c_str(), "--db", db.c_str(), "--listen", "127.0.0.1:0", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's write end closed, the read below ends once the child's output closes, and
    // also when fork failed.
    close(out[1]);
    std::string line;
    char c = 0;
    while (line.size() < 200 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    const size_t colon = line.rfind(':');
    if (pid < 0 || line.find("listening on") == std::string::npos || colon == std::string::npos) {
        // A started child that printed no usable line is killed and reaped.
        if (pid > 0) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
        // An empty ServerProcess has pid -1, which is what MeasureSending checks.
        return {};
    }
    return {pid, "http://127.0.0.1:" + line.substr(colon + 1)};
}

// The heavy demonstration in-process; each pass's time, offering a run at the passes given.
std::vector<double> PlayHeavy(const std::vector<std::string>& runs, OnlineSender* sender, double& offer_max_ms) {
    const Scenario heavy = DemoScenario(HEAVY_STAGE);
    BenchPlatform platform(ScenarioKeys(heavy), heavy.passes);
    // Offers are spread evenly: 6000 passes and 5 runs give 1000, so runs go out at passes 1000 to
    // 5000. The floor of 1 keeps the modulo below from dividing by zero.
    const int64_t every = std::max<int64_t>(1, heavy.passes / static_cast<int64_t>(runs.size() + 1));
    std::vector<double> passes;
    size_t next = 0;
    PlayScenario(heavy, platform, [&](int64_t pass) {
        if (sender != nullptr && next < runs.size() && pass > 0 && pass % every == 0) {
            const BenchClock::time_point offered = BenchClock::now();
            sender->Offer(runs[next++]);
            // Offer's own time is kept apart, but it also falls inside this pass's time, which is
            // taken after it.
            offer_max_ms = std::max(offer_max_ms, std::chrono::duration<double, std::milli>(BenchClock::now() - offered).count());
        }
        passes.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - platform.PassStart()).count());
    });
    return passes;
}
}  // namespace

SendFigures MeasureSending(const std::string& game, const std::string& server, int runs) {
    SendFigures figures;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vandrel_send_bench";
    std::error_code ec;
    // Clears what an earlier bench left behind. Errors go to ec and are ignored.
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    int64_t session_passes = 0;
    const std::string keys_path = (folder / "runs.keys").string();
    // If the keys file cannot be written, session_passes stays 0, and the run count check below
    // fails.
    if (std::FILE* keys = std::fopen(keys_path.c_str(), "w")) {
        std::fputs(ShortRunKeys(runs, session_passes).c_str(), keys);
        std::fclose(keys);
    }
    const std::string record = "'" + game + "' --headless --seed " + std::to_string(RECORD_SEED) + " --data-dir '" +
                               (folder / "recorded").string() + "' --input '" + keys_path + "' --frames " +
                               std::to_string(session_passes) + " 2>/dev/null";
    std::vector<std::string> recorded;
    // Replays are only gathered when the game exits with status 0.
    if (std::system(record.c_str()) == 0) {
        for (const auto& entry : std::filesystem::directory_iterator(folder / "recorded" / "replays", ec)) {
            if (entry.path().extension() == ".vreplay") recorded.push_back(entry.path().string());
        }
    }
    // Sorted by name, so runs are offered in file-name order.
    std::sort(recorded.begin(), recorded.end());
    // Nothing is measured unless exactly `runs` files were recorded.
    if (recorded.size() != static_cast<size_t>(runs)) {
        figures.error = "the game recorded " + std::to_string(recorded.size()) + " of " + std::to_string(runs) + " runs";
        return figures;
    }
    const ServerProcess scores = StartServer(server, (folder / "scores.sqlite").string());
    if (scores.pid < 0) {
        figures.error = "the score server did not start";
        return figures;
    }

    double unused = 0;
    // The quiet play comes first, with no sender and no server traffic.
    const std::vector<double> quiet = PlayHeavy(recorded, nullptr, unused);
    {
        std::filesystem::create_directories(folder / "outbox", ec);
        OnlineSender sender(ScoreAccount{scores.url, "bench", BENCH_TOKEN, ""}, (folder / "outbox").string());
        sender.SendEveryRunOf(RECORD_SEED);
        sender.Start();
        const std::vector<double> sending = PlayHeavy(recorded, &sender, figures.offer_max_ms);
        sender.Finish(FINISH_GRACE_MS);
        figures.send_p50_ms = Median(sending);
        figures.send_p99_ms = Percentile(sending, 99);
        figures.send_max_ms = Maximum(sending);
        figures.send_late = Late(sending);
    }
    figures.offered = runs;
    for (const OutboxEntry& entry : ListOutbox((folder / "outbox").string())) {
        // rfind with position 0 tests whether the state begins with LISTED.
        if (entry.state.rfind("LISTED", 0) == 0) ++figures.listed;
    }
    kill(scores.pid, SIGTERM);
    waitpid(scores.pid, nullptr, 0);
    // The quiet figures are computed after the folder is removed; they come from samples already
    // in memory.
    std::filesystem::remove_all(folder, ec);
    figures.quiet_p50_ms = Median(quiet);
    figures.quiet_p99_ms = Percentile(quiet, 99);
    figures.quiet_max_ms = Maximum(quiet);
    figures.quiet_late = Late(quiet);
    figures.ok = true;
    return figures;
}
