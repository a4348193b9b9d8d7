/*
 * Builds one value of a band-limited waveform by summing its Fourier series up to the Nyquist
 * limit. Each harmonic is scaled by HarmonicWeight, so the top band fades out instead of cutting
 * off. Sine is returned directly. Pulse multiplies two recurrences, while saw, square and triangle
 * share one sine recurrence and differ only in which harmonics they keep and with what
 * coefficients.
 */
#include "tools/song/band_limited_wave.h"

#include "tools/song/synth_math.h"

namespace {

// Weight of harmonic k: full below 0.4 of the rate, fading to nothing at the Nyquist frequency.
double HarmonicWeight(double harmonicFrequency, double rate) {
    const double x = harmonicFrequency / rate;
    // Example: at rate 44100 a harmonic at 18000 Hz gives x ≈ 0.408 and weight (0.5 - 0.408) / 0.1
    // ≈ 0.92.
    if (x <= 0.4) return 1.0;
    if (x >= 0.5) return 0.0;
    return (0.5 - x) / 0.1;
}

}  // namespace

double BandLimitedWave(Waveform waveform, double phase, double frequency, double rate,
                       double width) {
    const double theta = 2.0 * SynthPi * phase;
    if (waveform == Waveform::Sine) return SynthSin(theta);
    // A zero or negative frequency would make the harmonic count below divide by zero.
    if (frequency <= 0.0) return 0.0;
    // The count is floor(rate / 2 / frequency), for example 44100 Hz and 1000 Hz give 22
    // harmonics.
    const int harmonics = static_cast<int>(0.5 * rate / frequency);
    double sum = 0.0;
    if (waveform == Waveform::Pulse) {
        // Pulse high for width of the cycle: sum of (4 / k pi) sin(k pi w) cos(k (theta - pi w)).
        const double alpha = theta - SynthPi * width;
        const double cosAlpha = SynthCos(alpha);
        const double cosW = SynthCos(SynthPi * width);
        // c walks cos(k alpha) and s walks sin(k pi w) by the recurrence x(k+1) = 2 cos · x(k) -
        // x(k-1), so no sin or cos call is made per harmonic.
        double cPrev = 1.0, c = cosAlpha;
        double sPrev = 0.0, s = SynthSin(SynthPi * width);
        for (int k = 1; k <= harmonics; ++k) {
            sum += HarmonicWeight(k * frequency, rate) * 4.0 / (k * SynthPi) * s * c;
            const double cNext = 2.0 * cosAlpha * c - cPrev;
            cPrev = c;
            c = cNext;
            const double sNext = 2.0 * cosW * s - sPrev;
            sPrev = s;
            s = sNext;
        }
        return sum;
    }
    // sin(k theta) by the Chebyshev recurrence.
    const double cosTheta = SynthCos(theta);
    double sPrev = 0.0, s = SynthSin(theta);
    for (int k = 1; k <= harmonics; ++k) {
        const double weight = HarmonicWeight(k * frequency, rate);
        switch (waveform) {
            case Waveform::Saw:
                // Alternating signs with amplitude 2/(pi k) give a rising saw.
                sum += weight * (k % 2 == 1 ? 2.0 : -2.0) / (SynthPi * k) * s;
                break;
            case Waveform::Square:
                if (k % 2 == 1) sum += weight * 4.0 / (SynthPi * k) * s;
                break;
            case Waveform::Triangle:
                // Only odd harmonics are kept, falling as 1/k², and their sign alternates from one
                // odd harmonic to the next: k = 1 is positive, 3 negative, 5 positive.
                if (k % 2 == 1)
                    sum +=
                        weight * ((k / 2) % 2 == 0 ? 8.0 : -8.0) / (SynthPi * SynthPi * k * k) * s;
                break;
            // Noise and Fm contribute nothing here, so their sum stays 0.
            default:
                break;
        }
        const double sNext = 2.0 * cosTheta * s - sPrev;
        sPrev = s;
        s = sNext;
    }
    return sum;
}
