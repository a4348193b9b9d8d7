#include "tools/convert/playable_tempo.h"

#include <cmath>

#include "player/tick_rate.h"

namespace {
constexpr double kOutputRate = 44100;
constexpr uint32_t kMinTempo = 3;  // slower tempos tick below 1 Hz, which the sound system refuses

double OurTickPeriod(uint32_t tempo) {
    return std::floor(kOutputRate / std::floor(TickRate(static_cast<uint16_t>(tempo))));
}

double ExactTickPeriod(uint32_t tempo) {
    return kOutputRate * 5 / (2.0 * tempo);
}
}  // namespace

uint8_t PlayableTempo(uint8_t sourceTempo) {
    if (sourceTempo < kMinTempo) return sourceTempo;
    const double exact = ExactTickPeriod(sourceTempo);
    uint32_t best = sourceTempo;
    for (uint32_t t = kMinTempo; t <= 255; ++t) {
        if (std::fabs(OurTickPeriod(t) - exact) < std::fabs(OurTickPeriod(best) - exact)) best = t;
    }
    return static_cast<uint8_t>(best);
}

double TempoErrorPercent(uint8_t sourceTempo, uint8_t playedTempo) {
    if (sourceTempo < kMinTempo || playedTempo < kMinTempo) return 0;
    return (ExactTickPeriod(sourceTempo) / OurTickPeriod(playedTempo) - 1) * 100;
}
