#pragma once

#include <cstdint>

#include "player/envelope_state.h"

// The envelope's value for this tick, after which the envelope advances by one tick (unless it
// holds on its sustain point while keyOn is 1). A disabled envelope returns defaultValue and
// stays as it is.
uint16_t StepEnvelope(EnvelopeState& envelope, uint8_t keyOn, uint16_t defaultValue);
