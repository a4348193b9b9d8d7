#include "tools/convert/pan_law.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kHardPan = 127;
constexpr double kFullEnvelope = 64;
constexpr size_t kMaxEnvelopePoints = 12;

// The position a panning envelope value moves a sample at pan255 to, as the source trackers
// swing it: toward the side the value points to, in proportion to the room left there.
double EnvelopePosition(uint32_t pan255, uint16_t value) {
    const int pan = static_cast<int>(pan255);
    const int swung = pan + (static_cast<int>(std::min<uint16_t>(value, 64)) - 32) *
                                (128 - std::abs(pan - 128)) / 32;
    return PanPosition(static_cast<uint32_t>(std::clamp(swung, 0, 255)));
}

uint16_t LevelValue(double level) {
    return static_cast<uint16_t>(std::lround(level * kFullEnvelope));
}

// A panning envelope sampled where our pans must be given: ticks and positions, and where each
// of its own points went.
struct PanCurve {
    std::vector<uint16_t> ticks;
    std::vector<double> x;
    std::vector<uint8_t> index;
};

void InsertAt(PanCurve& curve, size_t at, uint16_t tick, double x) {
    curve.ticks.insert(curve.ticks.begin() + static_cast<long>(at), tick);
    curve.x.insert(curve.x.begin() + static_cast<long>(at), x);
}

PanCurve SamplePanCurve(const TrackerEnvelope& pan, uint8_t pan255) {
    PanCurve curve;
    const size_t n = std::min(pan.points.size(), kMaxEnvelopePoints);
    for (size_t i = 0; i < n; ++i) {
        const double x = EnvelopePosition(pan255, pan.points[i].value);
        if (i > 0 && curve.ticks.size() + (n - i) < kMaxEnvelopePoints) {
            const TrackerEnvelopePoint& a = pan.points[i - 1];
            const double xa = curve.x.back();
            if ((xa - 0.5) * (x - 0.5) < 0) {
                const long tick =
                    std::lround(a.tick + (pan.points[i].tick - a.tick) * (0.5 - xa) / (x - xa));
                if (tick > a.tick && tick < pan.points[i].tick)
                    InsertAt(curve, curve.ticks.size(), static_cast<uint16_t>(tick), 0.5);
            }
        }
        curve.index.push_back(static_cast<uint8_t>(curve.ticks.size()));
        InsertAt(curve, curve.ticks.size(), pan.points[i].tick, x);
    }
    // Midpoints of the stretches that move the pan furthest, while points are left.
    while (curve.ticks.size() < kMaxEnvelopePoints) {
        size_t widest = 0;
        double span = 0;
        for (size_t i = 1; i < curve.ticks.size(); ++i) {
            const double d = std::fabs(curve.x[i] - curve.x[i - 1]);
            if (curve.ticks[i] - curve.ticks[i - 1] >= 2 && d > span) {
                span = d;
                widest = i;
            }
        }
        if (widest == 0) break;
        const uint16_t a = curve.ticks[widest - 1], b = curve.ticks[widest];
        const uint16_t tick = static_cast<uint16_t>((a + b) / 2);
        const double x =
            curve.x[widest - 1] + (curve.x[widest] - curve.x[widest - 1]) * (tick - a) / (b - a);
        InsertAt(curve, widest, tick, x);
        for (uint8_t& i : curve.index)
            if (i >= widest) ++i;
    }
    return curve;
}

// The envelope's sustain and loop carried to the curve's points.
void KeepSustainAndLoop(const TrackerEnvelope& from, const PanCurve& curve, TrackerEnvelope& to) {
    const auto at = [&curve](uint8_t i) {
        return i < curve.index.size() ? curve.index[i] : curve.index.back();
    };
    to.sustainOn = from.sustainOn;
    to.loopOn = from.loopOn;
    to.sustain = at(from.sustain);
    to.loopStart = at(from.loopStart);
    to.loopEnd = at(from.loopEnd);
}

}  // namespace

double PanPosition(uint32_t pan255) {
    return std::min(pan255, 256u) / 256.0;
}

int OurPanFor(double x) {
    // Under our law the far side gets 2 x (127 - |pan|) / 255 of the nearer one.
    const double nearer = std::max(x, 1 - x), farther = std::min(x, 1 - x);
    const double pan = kHardPan - 127.5 * farther / nearer;
    const int magnitude = static_cast<int>(std::clamp(std::lround(pan), 0L, 127L));
    return x < 0.5 ? -magnitude : magnitude;
}

double LinearLevel(double x) {
    return std::max(x, 1 - x);
}

double LinearLevelAtOurPan(int pan) {
    const double farther = std::min(1.0, 2.0 * (kHardPan - std::abs(pan)) / 255);
    return 1 / (1 + farther);
}

uint8_t LinearPanningParameter(uint8_t param) {
    return static_cast<uint8_t>(OurPanFor(PanPosition(param)) + 128);
}

LinearEnvelopes LinearLawEnvelopes(const TrackerInstrument& in, uint8_t pan255) {
    LinearEnvelopes out;
    const double level = LinearLevel(PanPosition(pan255));
    const TrackerEnvelope& pan = in.panningEnvelope;
    PanCurve curve;
    if (pan.on && !pan.points.empty()) {
        curve = SamplePanCurve(pan, pan255);
        out.panning.on = true;
        out.samplesCentred = true;
        for (size_t i = 0; i < curve.ticks.size(); ++i) {
            out.panning.points.push_back(TrackerEnvelopePoint{
                curve.ticks[i], static_cast<uint16_t>(OurPanFor(curve.x[i]) + 128)});
        }
        KeepSustainAndLoop(pan, curve, out.panning);
    } else {
        // A flat envelope at the centre, through which the player applies the sample's pan.
        out.panning.on = true;
        out.panning.points.push_back(TrackerEnvelopePoint{0, 128});
    }

    if (in.volumeEnvelope.on) {
        out.volume = in.volumeEnvelope;
        for (TrackerEnvelopePoint& p : out.volume.points)
            p.value = LevelValue(std::min<uint16_t>(p.value, 64) / kFullEnvelope * level);
        out.panEnvelopeLost = pan.on;
        return out;
    }
    out.volumeCreated = true;
    out.volume.on = true;
    if (curve.ticks.empty()) {
        out.volume.points.push_back(TrackerEnvelopePoint{0, LevelValue(level)});
        return out;
    }
    // The level is linear in the position on each side of the centre, which the curve's points
    // (the crossings among them) carry exactly.
    for (size_t i = 0; i < curve.ticks.size(); ++i)
        out.volume.points.push_back(
            TrackerEnvelopePoint{curve.ticks[i], LevelValue(LinearLevel(curve.x[i]))});
    KeepSustainAndLoop(pan, curve, out.volume);
    return out;
}
