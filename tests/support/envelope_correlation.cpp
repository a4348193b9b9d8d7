#include "tests/support/envelope_correlation.h"

#include <algorithm>
#include <cmath>

namespace {

// Pearson correlation of the pairs; two constant series agree, a constant against a varying one
// does not.
double Correlation(const std::vector<double>& x, const std::vector<double>& y) {
    const size_t n = std::min(x.size(), y.size());
    if (n < 2) return 0;
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (size_t i = 0; i < n; ++i) {
        sa += x[i];
        sb += y[i];
        saa += x[i] * x[i];
        sbb += y[i] * y[i];
        sab += x[i] * y[i];
    }
    const double cov = sab - sa * sb / n, va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    // A variance within the rounding of the sums is a constant loudness.
    const bool flatX = va <= 1e-12 * saa, flatY = vb <= 1e-12 * sbb;
    if (flatX || flatY) return flatX && flatY ? 1.0 : 0.0;
    return cov / std::sqrt(va * vb);
}

}  // namespace

LoudnessTrack::LoudnessTrack(const std::vector<int16_t>& samples) : sums_(samples.size() + 1, 0) {
    for (size_t i = 0; i < samples.size(); ++i)
        sums_[i + 1] = sums_[i] + int64_t(samples[i]) * samples[i];
}

double LoudnessTrack::rms(long start, size_t length) const {
    if (start < 0 || static_cast<size_t>(start) + length > size()) return -1;
    const size_t s = static_cast<size_t>(start);
    return std::sqrt(double(sums_[s + length] - sums_[s]) / length);
}

std::vector<double> BlockAgreement(const std::vector<LoudnessTrack>& a,
                                   const std::vector<LoudnessTrack>& b, size_t windows,
                                   const AgreementSettings& settings) {
    const size_t channels = std::min(a.size(), b.size());
    std::vector<double> x, y;
    // Correlation of each channel's block with b shifted by shift samples; returns their sum.
    auto score = [&](size_t from, long shift, std::vector<double>& r) {
        double sum = 0;
        for (size_t k = 0; k < channels; ++k) {
            x.clear();
            y.clear();
            for (size_t w = from; w < from + settings.blockWindows; ++w) {
                const long start = static_cast<long>(w * settings.window);
                const double level = b[k].rms(start + shift, settings.window);
                if (level < 0) continue;
                x.push_back(a[k].rms(start, settings.window));
                y.push_back(level);
            }
            sum += r[k] = Correlation(x, y);
        }
        return sum;
    };
    std::vector<double> total(channels, 0.0), r(channels), best(channels);
    size_t blocks = 0;
    long previous = 0;
    const long steps = settings.maxShift / settings.shiftStep;
    for (size_t from = 0; from + settings.blockWindows <= windows;
         from += settings.blockWindows, ++blocks) {
        // Every shift in fine steps around the previous block's: the loudness windows are long
        // enough that a coarser search first can settle on a neighbouring peak.
        double bestSum = -1e9;
        long bestShift = previous;
        for (long k = -steps; k <= steps; ++k) {
            const long shift = previous + k * settings.shiftStep;
            const double sum = score(from, shift, r);
            if (sum > bestSum) {
                bestSum = sum;
                best = r;
                bestShift = shift;
            }
        }
        previous = bestShift;
        for (size_t k = 0; k < channels; ++k) total[k] += best[k];
    }
    for (double& t : total) t = blocks ? t / blocks : 0.0;
    return total;
}
