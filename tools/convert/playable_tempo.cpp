/*
 * Chooses which tempo our player should use for a source tempo by comparing tick lengths in frames
 * at 44.1 kHz. The reference length is 110250 / tempo; ours is 44100 divided by TickRate for the
 * played tempo. BracketingTempos scans every tempo from 3 to 255 for the periods just below and
 * above the target, TempoWithPeriod maps each period back to a tempo, and PlayableTempo takes the
 * nearer of the two.
 */
#include "tools/convert/playable_tempo.h"

#include <cstdlib>

#include "player/tick_rate.h"

namespace {
constexpr uint32_t kOutputRate = 44100;
constexpr uint32_t kReferenceTickScale = 110250;  // 44100 x 5 / 2
constexpr uint32_t kMinTempo = 3;  // slower tempos tick below 1 Hz, which the sound system refuses
constexpr uint32_t kMaxTempo = 255;

// Among the tempos with the given tick period, the one nearest the source tempo; 0 for none.
uint8_t TempoWithPeriod(uint32_t frames, uint8_t sourceTempo) {
    uint32_t best = 0;
    for (uint32_t t = kMinTempo; t <= kMaxTempo; ++t) {
        // Integer division lets several tempos share a period; only those matching exactly are
        // considered.
        if (OurTickFrames(static_cast<uint8_t>(t)) != frames) continue;
        // The scan ascends and the comparison is strict, so a tie keeps the lower tempo.
        if (best == 0 || std::abs(static_cast<int>(t) - sourceTempo) <
                             std::abs(static_cast<int>(best) - sourceTempo))
            best = t;
    }
    return static_cast<uint8_t>(best);
}
}  // namespace

uint32_t ReferenceTickFrames(uint8_t sourceTempo) {
    // Tempo 0 gives 0 frames instead of dividing by zero. Tempo 125 gives 110250 / 125 = 882.
    return sourceTempo ? kReferenceTickScale / sourceTempo : 0;
}

uint32_t OurTickFrames(uint8_t playedTempo) {
    // Tempos that are too slow give 0 frames, which callers read as unplayable.
    if (playedTempo < kMinTempo) return 0;
    return kOutputRate / static_cast<uint32_t>(TickRate(playedTempo));
}

TempoPair BracketingTempos(uint8_t sourceTempo) {
    // Tempos below the minimum are passed through unchanged.
    if (sourceTempo < kMinTempo) return {sourceTempo, sourceTempo};
    const uint32_t target = ReferenceTickFrames(sourceTempo);
    uint32_t shorter = 0, longer = 0;
    for (uint32_t t = kMinTempo; t <= kMaxTempo; ++t) {
        const uint32_t frames = OurTickFrames(static_cast<uint8_t>(t));
        // The shorter period is the largest one not above the target, and the longer is the
        // smallest one not below it. Both are the same period when some tempo hits the target
        // exactly.
        if (frames <= target && frames > shorter) shorter = frames;
        if (frames >= target && (longer == 0 || frames < longer)) longer = frames;
    }
    TempoPair pair{TempoWithPeriod(shorter, sourceTempo), TempoWithPeriod(longer, sourceTempo)};
    // When nothing lies on one side of the target, both members of the pair become the tempo on
    // the other side.
    if (pair.shorter == 0) pair.shorter = pair.longer;
    if (pair.longer == 0) pair.longer = pair.shorter;
    return pair;
}

uint8_t PlayableTempo(uint8_t sourceTempo) {
    if (sourceTempo < kMinTempo) return sourceTempo;
    const TempoPair pair = BracketingTempos(sourceTempo);
    const uint32_t target = ReferenceTickFrames(sourceTempo);
    // A tie goes to the shorter period, which plays slightly faster.
    return target - OurTickFrames(pair.shorter) <= OurTickFrames(pair.longer) - target
               ? pair.shorter
               : pair.longer;
}

double TempoErrorPercent(uint8_t sourceTempo, uint8_t playedTempo) {
    if (sourceTempo < kMinTempo || playedTempo < kMinTempo) return 0;
    // The ratio of reference to played frames, minus 1. An 882-frame reference against an
    // 873-frame tick gives about +1.03 percent.
    return (static_cast<double>(ReferenceTickFrames(sourceTempo)) / OurTickFrames(playedTempo) -
            1) *
           100;
}
