#pragma once

// What a channel sends to its voice: volume (channel volume, tremolo, envelope, fade-out, master
// and global volume), panning (channel panning moved by the panning envelope) and the envelopes
// that shape both. The player's routines for them are in channel_output.cpp with StepEnvelope.
#include <cstdint>

#include "player/envelope_state.h"

struct ChannelState;

// Stops the channel's voice, if it has one, and leaves the channel without one.
void StopChannelVoice(ChannelState& channel);

// The envelope's value for this tick, after which the envelope advances by one tick (unless it
// holds on its sustain point while keyOn is 1). A disabled envelope returns defaultValue and
// stays as it is.
uint16_t StepEnvelope(EnvelopeState& envelope, uint8_t keyOn, uint16_t defaultValue);
