// Order statistics of timing samples: medians, percentiles and maxima.
#pragma once

#include <vector>

// All take their samples by value and return 0 for none.
double Median(std::vector<double> samples);
// Nearest rank: the smallest sample that at least p percent of the samples do not exceed.
double Percentile(std::vector<double> samples, double p);
double Maximum(const std::vector<double>& samples);
double Mean(const std::vector<double>& samples);

// Series of per-pass times from several runs of the same passes: the median of each pass over the
// runs, so that a pass counts as slow only when it is slow in most runs, not when the machine
// happened to take the core away once. The result is as long as the shortest series.
std::vector<double> MedianSeries(const std::vector<std::vector<double>>& runs);
