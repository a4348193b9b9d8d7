/*
 * Computes sin, exp and log by range reduction and a fixed-length series, and derives cos, tan,
 * the base-2 forms and tanh from them.
 */
#include "tools/song/synth_math.h"

#include <cmath>

namespace {

constexpr double TwoPi = 2.0 * SynthPi;
constexpr double HalfPi = 0.5 * SynthPi;
constexpr double Ln2 = 0.69314718055994530942;

// Taylor series of sin on [-pi/2, pi/2]; the 17th-order term keeps the error below 1e-11.
double SinKernel(double r) {
    const double r2 = r * r;
    double term = r;
    double sum = r;
    for (int k = 1; k <= 8; ++k) {
        term = -term * r2 / static_cast<double>((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

}  // namespace

double SynthSin(double x) {
    // Subtracting the nearest whole number of turns brings x into -pi..pi; reflecting past ±pi/2
    // with sin(pi - r) = sin(r) keeps the series on its accurate range.
    const double turns = std::floor(x / TwoPi + 0.5);
    double r = x - turns * TwoPi;  // -pi .. pi
    if (r > HalfPi)
        r = SynthPi - r;
    else if (r < -HalfPi)
        r = -SynthPi - r;
    return SinKernel(r);
}

double SynthCos(double x) {
    return SynthSin(x + HalfPi);
}

double SynthTan(double x) {
    return SynthSin(x) / SynthCos(x);
}

double SynthExp(double x) {
    // Below -700 the result is taken as zero; above 700 x is clamped so the result stays finite.
    if (x < -700.0) return 0.0;
    if (x > 700.0) x = 700.0;
    // x = n·ln2 + r gives exp(x) = 2^n·exp(r); for x = 1, n = 1 and r ≈ 0.307.
    const double n = std::floor(x / Ln2 + 0.5);
    const double r = x - n * Ln2;  // |r| <= ln2 / 2
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k <= 14; ++k) {
        term = term * r / static_cast<double>(k);
        sum += term;
    }
    return std::ldexp(sum, static_cast<int>(n));
}

double SynthLog(double x) {
    int exponent = 0;
    double m = std::frexp(x, &exponent);  // 0.5 <= m < 1
    // Moving m into [sqrt(1/2), sqrt(2)) keeps s small for the series.
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        exponent -= 1;
    }
    // log(m) = 2 atanh(s) with s = (m - 1) / (m + 1), |s| < 0.172.
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    double power = s;
    double sum = 0.0;
    for (int k = 0; k < 12; ++k) {
        sum += power / static_cast<double>(2 * k + 1);
        power *= s2;
    }
    return 2.0 * sum + static_cast<double>(exponent) * Ln2;
}

double SynthExp2(double x) {
    return SynthExp(x * Ln2);
}

double SynthLog2(double x) {
    return SynthLog(x) / Ln2;
}

double SynthTanh(double x) {
    if (x > 20.0) return 1.0;
    if (x < -20.0) return -1.0;
    const double e = SynthExp(2.0 * x);
    return (e - 1.0) / (e + 1.0);
}
