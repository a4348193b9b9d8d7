#pragma once

#include <cstdint>

#include "memory/allocator.h"
#include "memory/byte_buffer.h"

struct Sample;
struct VoiceSlot;

// Owns the mix buffer and the routines that fill and empty it. A pass of the render loop opens
// with beginPass, voices are added with mixVoice, the sum is converted into the output regions
// and the pass closes with endPass. The buffer is zero outside a pass.
class Mixer {
public:
    Mixer();

    // The buffer's data exists.
    virtual bool hasBuffer();
    // Zeroes samples buffer samples from the start (never beyond the buffer).
    virtual void clear(uint32_t samples);
    // Opens a pass of frames x channels samples and returns the buffer's start; does not clear.
    virtual float* beginPass(uint32_t frames, uint16_t channels);
    // Closes the pass, zeroing what it used when a voice was mixed into it.
    virtual void endPass();
    // Adds frames output frames of the slot's voice into target, from the slot's position; stores
    // the position after the last frame in *newPosition and returns newPosition.
    virtual uint32_t* mixVoice(uint32_t* newPosition, float* target, VoiceSlot* slot,
                               Sample* sample, uint32_t frames, uint16_t outputChannels) = 0;
    // Converts samples buffer values into one interleaved output region.
    virtual void convertInterleaved(uint8_t* output, uint32_t samples, uint16_t voices,
                                    uint16_t bits, uint32_t unsignedOutput) = 0;
    // Converts samples buffer values into count regions, value i going to region i modulo count.
    virtual void convertSplit(uint8_t** outputs, uint32_t count, uint32_t samples, uint16_t voices,
                              uint16_t bits, uint32_t unsignedOutput) = 0;
    // Releases the buffer.
    virtual ~Mixer();
    static void operator delete(void* block) { MemFree(block); }
    virtual void setAmplification(int8_t value);
    virtual void setInterpolation(uint32_t value);
    // Sizes the buffer to bytes / sampleSize samples (at least one) and zeroes it; refused while
    // a pass is open or when the buffer cannot be resized.
    virtual bool reserve(uint32_t bytes);

    uint32_t sampleSize;     // bytes per buffer sample
    uint32_t passSamples;    // samples (frames x channels) of the open pass; 0 when none is open
    uint32_t peakSamples;    // the largest passSamples so far
    uint8_t written;         // 1 when a voice was mixed into the open pass; set by the sound system
    ByteBuffer buffer;       // the mix buffer: interleaved frames
    int8_t amplification;    // output gain step (output_gain.h)
    uint32_t interpolation;  // 0 nearest, 1 linear, 2 cubic

    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;
};
