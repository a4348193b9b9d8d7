#include "tests/support/envelope_correlation.h"

#include <algorithm>
#include <cmath>

namespace {

// Pearson correlation of (a[i], b[i + offset]) for i in [from, to) where b exists.
double Correlate(const Envelope& a, const Envelope& b, size_t from, size_t to, long offset) {
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    size_t n = 0;
    for (size_t i = from; i < to && i < a.size(); ++i) {
        const long j = static_cast<long>(i) + offset;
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

std::vector<double> BlockAgreement(const std::vector<Envelope>& a, const std::vector<Envelope>& b, size_t blockPoints,
                                   long maxShift) {
    const size_t channels = std::min(a.size(), b.size());
    const size_t points = channels ? a[0].size() : 0;
    std::vector<double> total(channels, 0.0);
    size_t blocks = 0;
    long previous = 0;
    for (size_t from = 0; from + blockPoints <= points; from += blockPoints, ++blocks) {
        const size_t to = from + blockPoints;
        std::vector<double> best(channels, 0.0);
        double bestSum = -1e9;
        long bestOffset = previous;
        for (long offset = previous - maxShift; offset <= previous + maxShift; ++offset) {
            std::vector<double> r(channels);
            double sum = 0;
            for (size_t k = 0; k < channels; ++k) sum += r[k] = Correlate(a[k], b[k], from, to, offset);
            if (sum > bestSum) {
                bestSum = sum;
                best = r;
                bestOffset = offset;
            }
        }
        previous = bestOffset;
        for (size_t k = 0; k < channels; ++k) total[k] += best[k];
    }
    for (double& t : total) t = blocks ? t / blocks : 0.0;
    return total;
}
