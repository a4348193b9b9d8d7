#pragma once
// An Impulse Tracker song's samples and instruments in the shape the rest of the conversion
// takes: sample and instrument global volumes folded into the sample data, the keyboard's
// transpositions as samples of their own, keys without a sample on a silent one, the
// instrument's panning on its samples, fade-out in XM units, and envelopes our player can step.
// What our one-voice-per-channel player can only approximate (new-note and duplicate-check
// actions, filters, pitch envelopes, swing, sustain loops) goes into the report, counted in the
// notes it touches.
#include "tools/convert/conversion_report.h"
#include "tools/convert/tracker_module.h"

TrackerModule AdaptItSong(const TrackerModule& song, ConversionReport& report);
