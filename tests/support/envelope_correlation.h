#pragma once
// Loudness-envelope comparison of two renders of the same song, as a listener hears them: RMS
// levels over short windows, compared block by block after aligning the renders in time.
#include <cstddef>
#include <cstdint>
#include <vector>

// One output channel of a render, kept as running sums of squared samples so that the loudness
// (RMS) of any window is at hand wherever the alignment puts it.
class LoudnessTrack {
public:
    explicit LoudnessTrack(const std::vector<int16_t>& samples);
    size_t size() const { return sums_.size() - 1; }
    // RMS of length samples from start; negative when the window does not lie inside the track.
    double rms(long start, size_t length) const;

private:
    std::vector<int64_t> sums_;  // sums_[i]: sum of the squares of the first i samples
};

struct AgreementSettings {
    size_t window = 441;        // samples per loudness value (10 ms at 44.1 kHz)
    size_t blockWindows = 100;  // loudness values per compared block (1 s)
    long maxShift = 4410;  // each block is aligned within this many samples of the previous one,
    long shiftStep = 44;   // in steps of this many samples (1 ms)
};

// Agreement of b with a for a set of output channels (a[k] with b[k]), one value per channel,
// over the whole blocks of a's first `windows` loudness values: each block of b is shifted
// (jointly for all channels) within maxShift of the previous block's shift, the first within
// maxShift of none, which follows the slow drift of a tempo one player can only approach; the
// value is the mean over the blocks of the Pearson correlation of their loudness values. Two
// silent blocks agree (1), a silent block against a sounding one does not (0).
std::vector<double> BlockAgreement(const std::vector<LoudnessTrack>& a,
                                   const std::vector<LoudnessTrack>& b, size_t windows,
                                   const AgreementSettings& settings = AgreementSettings());
