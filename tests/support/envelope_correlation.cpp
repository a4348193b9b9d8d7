#include "tests/support/envelope_correlation.h"

#include <cmath>

std::vector<double> RmsEnvelope(const std::vector<int16_t>& samples, size_t window, size_t windows) {
    std::vector<double> out(windows, 0.0);
    for (size_t w = 0; w < windows; ++w) {
        double sum = 0;
        for (size_t i = w * window; i < (w + 1) * window && i < samples.size(); ++i) sum += double(samples[i]) * samples[i];
        out[w] = std::sqrt(sum / window);
    }
    return out;
}

double EnvelopeCorrelation(const std::vector<double>& a, const std::vector<double>& b, long offset) {
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) {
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

long BestEnvelopeOffset(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b,
                        long maxOffset) {
    long best = 0;
    double bestScore = -1e9;
    for (long offset = -maxOffset; offset <= maxOffset; ++offset) {
        double score = 0;
        for (size_t k = 0; k < a.size() && k < b.size(); ++k) score += EnvelopeCorrelation(a[k], b[k], offset);
        if (score > bestScore) {
            bestScore = score;
            best = offset;
        }
    }
    return best;
}
