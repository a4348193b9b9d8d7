#pragma once
// Loudness-envelope comparison of two renders of the same song: RMS levels over short windows,
// and their correlation at the best small time offset.
#include <cstddef>
#include <cstdint>
#include <vector>

std::vector<double> RmsEnvelope(const std::vector<int16_t>& samples, size_t window, size_t windows);

// Pearson correlation of a[i] and b[i + offset] over the windows both cover.
double EnvelopeCorrelation(const std::vector<double>& a, const std::vector<double>& b, long offset);

// The offset within -maxOffset..maxOffset at which the summed correlation of the channel pairs
// (a[k], b[k]) is highest.
long BestEnvelopeOffset(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b,
                        long maxOffset);
