// The machine's processor, load and timer wake-ups, for reading the real-time figures against.
#include "bench/machine_probe.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "bench/stats.h"

// Takes the text after ": " on the first "model name" line of /proc/cpuinfo; with no such line it
// stays "unknown CPU".
std::string MachineName() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string model = "unknown CPU";
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.rfind("model name", 0) == 0) {
            // +2 skips the colon and the space after it.
            model = line.substr(line.find(':') + 2);
            break;
        }
    }
    // The core count is the number of processors online now.
    return model + ", " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " cores";
}

std::string LoadAverages() {
    std::ifstream loadavg("/proc/loadavg");
    std::string one, five, fifteen;
    loadavg >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// Each frame sleeps once for 14 ms and then eight times for 250 us; the frame's figure is the
// worst lateness of those nine sleeps.
SleepLateness MeasureSleepLateness(int frames) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kLongSleep = std::chrono::milliseconds(14);
    constexpr auto kPoll = std::chrono::microseconds(250);
    constexpr int kPolls = 8;
    auto late_by = [](Clock::duration asked, auto sleep) {
        Clock::time_point start = Clock::now();
        sleep(asked);
        // Lateness is elapsed time minus the time asked: 14 ms asked and 15.3 ms elapsed gives 1.3
        // ms, which counts as a frame over 1 ms.
        return std::chrono::duration<double, std::milli>(Clock::now() - start - asked).count();
    };
    auto sleep = [](Clock::duration d) { std::this_thread::sleep_for(d); };
    std::vector<double> late;
    SleepLateness result;
    for (int i = 0; i < frames; ++i) {
        double worst = late_by(kLongSleep, sleep);
        for (int k = 0; k < kPolls; ++k) worst = std::max(worst, late_by(kPoll, sleep));
        late.push_back(worst);
        if (worst > 1) result.frames_over_1ms += 1;
    }
    result.median_ms = Median(late);
    result.p99_ms = Percentile(late, 99);
    result.max_ms = Maximum(late);
    return result;
}
