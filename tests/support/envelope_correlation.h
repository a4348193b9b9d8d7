#pragma once
// Loudness-envelope comparison of two renders of the same song: RMS levels over short windows,
// and their correlation after aligning the renders in time.
#include <cstddef>
#include <cstdint>
#include <vector>

using Envelope = std::vector<double>;

Envelope RmsEnvelope(const std::vector<int16_t>& samples, size_t window, size_t windows);

// Pearson correlation of the pairs (a[i], b[i + offset[i]]) for every i where both exist.
double AlignedCorrelation(const Envelope& a, const Envelope& b, const std::vector<long>& offset);

// Offsets that align b with a, window by window, for a set of channels (a[k] with b[k]). The
// start offset is searched within -maxStart..maxStart; after that the offset is refined block by
// block (blockWindows each) within maxDrift of the previous block's, which follows a slow tempo
// drift between the renders without letting a block jump to an unrelated place.
std::vector<long> AlignEnvelopes(const std::vector<Envelope>& a, const std::vector<Envelope>& b, size_t blockWindows,
                                 long maxStart, long maxDrift);
