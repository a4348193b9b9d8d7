/*
 * Mixes voices into the float buffer and converts its sum into integer output regions, each
 * through a routine picked by table index. mixVoice lets the picked routine carry the position
 * forward, or advances it itself when no routine can run. convertInterleaved is convertSplit with
 * a single region, and convertSplit reads the buffer the base Mixer owns.
 */
#include "audio/float_mixer.h"

#include "audio/conversion_routines.h"
#include "audio/frame_position.h"
#include "audio/mixing_routines.h"
#include "audio/output_gain.h"
#include "audio/sample.h"
#include "audio/voice_slot.h"

uint32_t* FloatMixer::mixVoice(uint32_t* newPosition, float* target, VoiceSlot* slot,
                               Sample* sample, uint32_t frames, uint16_t outputChannels) {
    uint32_t index = MixingRoutineIndex(*sample, outputChannels, interpolation);
    // An end of 0 leaves no frame to read, so the voice only advances: a step of 4096 over 256
    // frames moves the position by 1,048,576, which is 256 whole frames.
    if (index >= MixingRoutineCount || sample->data == nullptr || slot->end == 0) {
        *newPosition = AdvancePosition(slot->position, slot->step, frames);
        return newPosition;
    }
    *newPosition = MixWithRoutine(index, slot->position, target, slot, sample, frames);
    return newPosition;
}

// One interleaved region is the split conversion into one region.
void FloatMixer::convertInterleaved(uint8_t* output, uint32_t samples, uint16_t voices,
                                    uint16_t bits, uint32_t unsignedOutput) {
    FloatMixer::convertSplit(&output, 1, samples, voices, bits, unsignedOutput);
}

void FloatMixer::convertSplit(uint8_t** outputs, uint32_t count, uint32_t samples, uint16_t voices,
                              uint16_t bits, uint32_t unsignedOutput) {
    if (count == 0 || count > ConversionMaxOutputs) return;
    uint32_t index = ConversionRoutineIndex(bits, unsignedOutput);
    if (index >= ConversionRoutineCount || !hasBuffer()) return;
    const auto* values = reinterpret_cast<const float*>(buffer.data);
    // The gain is worked out on every call from amplification, width and voice count, so a new
    // setAmplification value applies at the next conversion.
    const float gain = OutputGain(amplification, bits, voices);
#if VX_COMPACT_MIXING
    // Builds for size convert every format through one loop (the same bits).
    ConvertAnyFormat(index, values, outputs, count, samples, gain);
#else
    SplitConversions[index](values, outputs, count, samples, gain);
#endif
}
