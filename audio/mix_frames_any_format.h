#pragma once

#include <cstdint>

#include "audio/sample.h"
#include "audio/voice_slot.h"

// MixFrames for any format, chosen at run time by the routine's table index (mixing_routines.h
// lays the format bits out): one loop for all of them, for builds where code size matters more
// than speed. The same single-precision operations in the same order as the generated routines,
// so it gives the same bits.
uint32_t MixFramesAnyFormat(uint32_t index, uint32_t position, float* buffer, const VoiceSlot* slot,
                            const Sample* sample, uint32_t frames);
