// Order statistics of timing samples.
#include "bench/stats.h"

#include <algorithm>
#include <cmath>
#include <numeric>

double Median(std::vector<double> samples) {
    if (samples.empty()) return 0;
    // The sort works on the copy taken by value, so the caller's order is untouched.
    std::sort(samples.begin(), samples.end());
    size_t n = samples.size();
    // With an even count the middle two are averaged: for four samples, the mean of samples[1] and
    // samples[2].
    return n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

double Percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    // Nearest rank: p 99 over 1000 samples gives rank 990, so samples[989]. The clamp turns rank 0
    // (p 0) into the smallest sample, and ranks past the end into the largest.
    size_t rank = static_cast<size_t>(std::ceil(p / 100 * static_cast<double>(samples.size())));
    return samples[std::clamp<size_t>(rank, 1, samples.size()) - 1];
}

double Maximum(const std::vector<double>& samples) {
    return samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end());
}

double Mean(const std::vector<double>& samples) {
    if (samples.empty()) return 0;
    return std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
}

std::vector<double> MedianSeries(const std::vector<std::vector<double>>& runs) {
    if (runs.empty()) return {};
    size_t length = runs.front().size();
    // Passes past the end of the shortest run are dropped.
    for (const std::vector<double>& run : runs) length = std::min(length, run.size());
    std::vector<double> medians(length);
    // One buffer is reused for every pass; Median copies it before sorting.
    std::vector<double> values(runs.size());
    for (size_t i = 0; i < length; ++i) {
        for (size_t r = 0; r < runs.size(); ++r) values[r] = runs[r][i];
        medians[i] = Median(values);
    }
    return medians;
}
