#pragma once
// Loudness-envelope comparison of two renders of the same song, as a listener hears them: RMS
// levels over short windows, compared window by window after aligning the renders in time.
#include <cstddef>
#include <cstdint>
#include <vector>

using Envelope = std::vector<double>;

Envelope RmsEnvelope(const std::vector<int16_t>& samples, size_t window, size_t windows);

// Agreement of b with a for a set of output channels (a[k] with b[k]), one value per channel:
// the envelopes are cut into blocks of blockPoints points; each block is aligned (jointly for all
// channels) within maxShift points of the previous block's alignment, the first within maxShift
// of none, which follows the slow drift of a tempo one player can only approach; the value is the
// mean over the blocks of their Pearson correlations. Two silent blocks agree (1), one silent
// block against a sounding one does not (0).
std::vector<double> BlockAgreement(const std::vector<Envelope>& a, const std::vector<Envelope>& b, size_t blockPoints,
                                   long maxShift);
