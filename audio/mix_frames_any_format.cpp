/*
 * Mixes any sample format in one loop whose format is chosen at run time. The routine index is
 * split into format bits and an interpolation mode and packed once into an AnyFormat record. Each
 * frame then reads through ValueAt and ChannelValue, interpolates each channel, scales it by the
 * slot's gains, adds it into the buffer and steps the position, in the order MixFrames uses.
 */
#include "audio/mix_frames_any_format.h"

#include "audio/mix_frames.h"
#include "audio/mixing_routines.h"

namespace {

// The format decoded once per call, so the per-frame loop only tests fields; last caps every
// interpolation partner.
struct AnyFormat {
    const uint8_t* data;
    bool sixteenBit;
    uint32_t signFlip;  // 0x8000 re-centres unsigned data, 0 leaves signed data
    uint32_t sampleChannels;
    uint32_t interpolation;
    uint32_t last;
};

// SampleValue with the format taken at run time: every width and sign becomes the signed 16-bit
// value SampleValue gives (an 8-bit value in the high byte).
float ValueAt(const AnyFormat& format, uint32_t frame, uint32_t channel) {
    const uint32_t index = frame * format.sampleChannels + channel;
    const uint32_t raw = format.sixteenBit
                             ? static_cast<uint32_t>(format.data[2 * index]) |
                                   (static_cast<uint32_t>(format.data[2 * index + 1]) << 8)
                             : static_cast<uint32_t>(format.data[index]) << 8;
    // Putting 8-bit data in the high byte multiplies it by 256, and the xor with 0x8000 removes
    // the unsigned midpoint: unsigned byte 0x40 gives 0x4000 ^ 0x8000 = 0xC000, which is -16384 as
    // int16, the same as (64 - 128) x 256.
    return static_cast<float>(static_cast<int16_t>(raw ^ format.signFlip));
}

// InterpolatedValue with the format's parameters taken at run time.
float ChannelValue(const AnyFormat& format, uint32_t channel, uint32_t j, uint32_t position) {
    const uint32_t last = format.last;
    const float p1 = ValueAt(format, j, channel);
    if (format.interpolation == InterpolationNearest) return p1;
    // Clamping to last makes the final frame its own partner, so no read goes past the sample.
    const uint32_t next = j + 1 < last ? j + 1 : last;
    const float f = PositionFraction(position);
    if (format.interpolation == InterpolationLinear) {
        const float b = ValueAt(format, next, channel);
        return p1 + f * (b - p1);
    }
    // For cubic, the frame before frame 0 is read as frame 0.
    const float p0 = ValueAt(format, j != 0 ? j - 1 : 0, channel);
    const float p2 = ValueAt(format, next, channel);
    const float p3 = ValueAt(format, j + 2 < last ? j + 2 : last, channel);
    const float c1 = 0.5f * (p2 - p0);
    const float c2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
    const float c3 = 0.5f * (p3 - p0) + 1.5f * (p1 - p2);
    return ((c3 * f + c2) * f + c1) * f + p1;
}

}  // namespace

uint32_t MixFramesAnyFormat(uint32_t index, uint32_t position, float* buffer, const VoiceSlot* slot,
                            const Sample* sample, uint32_t frames) {
    // The index is InterpolationModeCount x format + mode, so index 7 gives format bits 2 and mode
    // 1, linear.
    const uint32_t k = index / InterpolationModeCount;
    const AnyFormat format = {sample->data,
                              (k & Mixing16Bit) != 0,
                              (k & MixingUnsigned) != 0 ? 0x8000u : 0u,
                              (k & MixingStereoSample) != 0 ? 2u : 1u,
                              index % InterpolationModeCount,
                              LastFrame(*slot)};
    const bool stereoOutput = (k & MixingStereoOutput) != 0;
    const int32_t step = slot->step;
    const float leftGain = static_cast<float>(slot->leftGain) / 255.0f;
    const float rightGain = static_cast<float>(slot->rightGain) / 255.0f;

    for (uint32_t i = 0; i < frames; ++i) {
        const uint32_t j = PositionToFrame(position);
        const float left = ChannelValue(format, 0, j, position);
        // A mono sample feeds both output channels.
        const float right =
            format.sampleChannels == 2 ? ChannelValue(format, 1, j, position) : left;
        if (stereoOutput) {
            buffer[0] += left * leftGain;
            buffer[1] += right * rightGain;
        } else if (format.sampleChannels == 1) {
            buffer[0] += left * leftGain;
        } else {
            // A stereo sample mixed into one output channel becomes the mean of its two channels,
            // scaled by the left gain only.
            buffer[0] += (left + right) * 0.5f * leftGain;
        }
        buffer += stereoOutput ? 2 : 1;
        position = AdvancePosition(position, step, 1);
    }
    return position;
}
