#pragma once
// An Impulse Tracker song's samples and instruments in the shape the rest of the conversion
// takes: rates as relative note and finetune, sample and instrument global volumes folded into
// the sample data, the keyboard's transpositions as samples of their own, fade-out in our units.
// What our one-voice-per-channel player can only approximate (new-note and duplicate-check
// actions, filters, pitch envelopes, swing, sustain loops) goes into the report, counted in the
// notes it touches.
#include "tools/convert/conversion_report.h"
#include "tools/convert/tracker_module.h"

TrackerModule AdaptItSong(const TrackerModule& song, ConversionReport& report);

// Our panning (-127..127) for an IT channel panning 0..64 (100 is surround, played centred).
int ItChannelPan(uint8_t pan64);
