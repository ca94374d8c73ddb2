// The machine's processor, load and timer wake-ups, for reading the real-time figures against.
#include "bench/machine_probe.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "bench/stats.h"

std::string MachineName() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string model = "unknown CPU";
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.rfind("model name", 0) == 0) {
            model = line.substr(line.find(':') + 2);
            break;
        }
    }
    return model + ", " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " cores";
}

std::string LoadAverages() {
    std::ifstream loadavg("/proc/loadavg");
    std::string one, five, fifteen;
    loadavg >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

SleepLateness MeasureSleepLateness(int count, int ms) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> late;
    for (int i = 0; i < count; ++i) {
        Clock::time_point start = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        late.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count() - ms);
    }
    return {Median(late), Percentile(late, 99), Maximum(late)};
}
