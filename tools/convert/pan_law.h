#pragma once
// The reference players cross-fade a voice linearly between the sides: at position x (0 left,
// 1 right) the left output gets 1 - x of its level and the right x. Our pan law keeps the nearer
// side at full level and fades only the far one. For the linear law a converted song gets pans
// that give its left:right ratio under ours, and a level that brings the nearer side down to the
// linear law's: folded into the instruments' volume envelopes (XM) or the global volume (MOD).
#include <cstdint>

#include "tools/convert/tracker_module.h"

enum class PanLaw { Ours, Linear };

// A source pan 0..255 (128 the centre) as a position 0..1.
double PanPosition(uint32_t pan255);

// Our pan (-127..127) whose left:right ratio is the linear law's at position x.
int OurPanFor(double x);

// The linear law's level on the nearer side: at position x, and for the ratio a pan gives
// under our law.
double LinearLevel(double x);
double LinearLevelAtOurPan(int pan);

// A centred panning parameter (0..255, 128 the centre) remapped for the linear law.
uint8_t LinearPanningParameter(uint8_t param);

// The envelopes that carry the linear law for an instrument whose main sample sits at pan255.
// The volume envelope carries the level: its own scaled, else the panning envelope folded into
// one, else a flat one. A panning envelope is sampled at its points, the ticks where it crosses
// the centre and, while room is left, the middle of its widest stretches (our pans for the
// linear law's ratios lie on a curve); the folded volume envelope takes the same points, and
// both keep its sustain and loop. The panning envelope's values are the whole pan, the sample's
// own included: our player swings a pan off the centre less far than the source trackers do,
// so the instrument's samples then sit at the centre.
struct LinearEnvelopes {
    TrackerEnvelope volume;
    TrackerEnvelope panning;       // values are our pans (-127..127) + 128
    bool samplesCentred = false;   // the panning envelope carries the samples' pan
    bool volumeCreated = false;    // the instrument had no volume envelope
    bool panEnvelopeLost = false;  // a volume envelope beside a panning envelope: the level
                                   // follows the sample's pan, not the envelope's
};
LinearEnvelopes LinearLawEnvelopes(const TrackerInstrument& in, uint8_t pan255);
