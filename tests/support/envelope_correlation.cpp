#include "tests/support/envelope_correlation.h"

#include <algorithm>
#include <cmath>

namespace {

// Pearson correlation of (a[i], b[i + offset(i)]) for i in [from, to) where b exists.
template <typename Offset>
double Correlate(const Envelope& a, const Envelope& b, size_t from, size_t to, Offset offset) {
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    size_t n = 0;
    for (size_t i = from; i < to && i < a.size(); ++i) {
        const long j = static_cast<long>(i) + offset(i);
        if (j < 0 || j >= static_cast<long>(b.size())) continue;
        const double x = a[i], y = b[static_cast<size_t>(j)];
        sa += x; sb += y; saa += x * x; sbb += y * y; sab += x * y;
        ++n;
    }
    if (n < 2) return 0;
    const double cov = sab - sa * sb / n, va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    if (va <= 0 || vb <= 0) return va <= 0 && vb <= 0 ? 1.0 : 0.0;  // two silent channels agree
    return cov / std::sqrt(va * vb);
}

}  // namespace

Envelope RmsEnvelope(const std::vector<int16_t>& samples, size_t window, size_t windows) {
    Envelope out(windows, 0.0);
    for (size_t w = 0; w < windows; ++w) {
        double sum = 0;
        for (size_t i = w * window; i < (w + 1) * window && i < samples.size(); ++i) sum += double(samples[i]) * samples[i];
        out[w] = std::sqrt(sum / window);
    }
    return out;
}

double AlignedCorrelation(const Envelope& a, const Envelope& b, const std::vector<long>& offset) {
    return Correlate(a, b, 0, std::min(a.size(), offset.size()), [&](size_t i) { return offset[i]; });
}

std::vector<long> AlignEnvelopes(const std::vector<Envelope>& a, const std::vector<Envelope>& b, size_t blockWindows,
                                 long maxStart, long maxDrift) {
    const size_t windows = a.empty() ? 0 : a[0].size();
    std::vector<long> offsets(windows, 0);
    long previous = 0;
    for (size_t from = 0; from < windows; from += blockWindows) {
        const size_t to = std::min(windows, from + blockWindows);
        const long low = from == 0 ? -maxStart : previous - maxDrift;
        const long high = from == 0 ? maxStart : previous + maxDrift;
        long best = previous;
        double bestScore = -1e9;
        for (long offset = low; offset <= high; ++offset) {
            double score = 0;
            for (size_t k = 0; k < a.size() && k < b.size(); ++k) {
                score += Correlate(a[k], b[k], from, to, [offset](size_t) { return offset; });
            }
            if (score > bestScore) {
                bestScore = score;
                best = offset;
            }
        }
        for (size_t i = from; i < to; ++i) offsets[i] = best;
        previous = best;
    }
    return offsets;
}
