#pragma once
// Our player ticks at a whole number of Hz (tempo x 2 / 5 with the fraction dropped), so a source
// tempo that is not a multiple of 5 cannot play exactly. This picks the tempo whose tick period at
// 44100 Hz comes nearest to the source tracker's exact one (44100 x 5 / (2 x tempo) frames).
#include <cstdint>

uint8_t PlayableTempo(uint8_t sourceTempo);

// How much faster (positive) or slower the song plays at playedTempo than at sourceTempo, in
// percent of the source speed.
double TempoErrorPercent(uint8_t sourceTempo, uint8_t playedTempo);
