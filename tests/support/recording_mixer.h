#pragma once

#include <cstdint>
#include <vector>

#include "audio/mixer.h"

struct Voice;

// A Mixer that mixes nothing and records what the render loop asks of it: the passes, every
// mixing call with the slot's state at that moment and the frames it would have read, and the
// conversions. Its conversion writes each output frame's running index into the regions, so that
// tests see where the render loop's output pointers stood.
class RecordingMixer : public Mixer {
public:
    struct MixCall {
        uint32_t pass;        // index of the pass it belongs to
        uint32_t passOffset;  // output frame within the pass where it starts
        Voice* voice;
        uint32_t position;
        int32_t step;
        uint32_t frames;
        uint8_t leftGain;
        uint8_t rightGain;
    };
    struct Conversion {
        uint32_t samples;
        uint16_t voices;
        uint16_t bits;
        uint32_t unsignedOutput;
        uint32_t count;  // output regions; 1 for an interleaved conversion
    };

    uint32_t* mixVoice(uint32_t* newPosition, float* target, VoiceSlot* slot, Sample* sample,
                       uint32_t frames, uint16_t outputChannels) override;
    float* beginPass(uint32_t frames, uint16_t channels) override;
    void convertInterleaved(uint8_t* output, uint32_t samples, uint16_t voices, uint16_t bits,
                            uint32_t unsignedOutput) override;
    void convertSplit(uint8_t** outputs, uint32_t count, uint32_t samples, uint16_t voices,
                      uint16_t bits, uint32_t unsignedOutput) override;

    // The whole frames read by the mixing calls of voice, in order (the frame of each output
    // frame's position).
    std::vector<uint32_t> framesMixed(const Voice* voice) const;
    // Output frames the mixing calls of voice covered.
    uint32_t framesMixedCount(const Voice* voice) const;
    // Frame counts of the passes, in order.
    std::vector<uint32_t> passFrames() const { return passes; }
    // Output frames converted so far: passes that reached the conversion.
    uint32_t framesConverted() const { return converted; }
    void forget();

    std::vector<uint32_t> passes;
    std::vector<MixCall> mixes;
    std::vector<Conversion> conversions;

private:
    uint32_t converted = 0;
    uint16_t passChannels = 0;
    float* passStart = nullptr;
};
