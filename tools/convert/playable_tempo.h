#pragma once
// Our player ticks at a whole number of Hz (tempo x 2 / 5 with the fraction dropped), so a source
// tempo that is not a multiple of 5 cannot play exactly. The reference players tick every
// floor(110250 / tempo) frames at 44.1 kHz; these give our nearest tick periods to theirs.
#include <cstdint>

// Frames per tick at 44.1 kHz: the reference players' at a source tempo, ours at a played tempo.
uint32_t ReferenceTickFrames(uint8_t sourceTempo);
uint32_t OurTickFrames(uint8_t playedTempo);

// The tempo whose tick period comes nearest to the references' one.
uint8_t PlayableTempo(uint8_t sourceTempo);

// The playable tempos whose tick periods lie nearest below (shorter) and above (longer) the
// references' one; both are the same tempo when it plays that period exactly.
struct TempoPair {
    uint8_t shorter = 0, longer = 0;
};
TempoPair BracketingTempos(uint8_t sourceTempo);

// How much faster (positive) or slower the song plays at playedTempo than the references play
// sourceTempo, in percent of their speed.
double TempoErrorPercent(uint8_t sourceTempo, uint8_t playedTempo);
