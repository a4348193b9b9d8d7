#pragma once

// The one template every mixing routine is generated from. A routine adds frames output frames of
// a voice into an interleaved float buffer: it reads the sample at the slot's 20.12 position,
// interpolates, scales by the slot's gains and advances the position by the slot's step per
// frame. The caller guarantees that every frame read lies inside the sample; nothing is tested
// per frame.

#include <cstdint>

#include "audio/frame_position.h"
#include "audio/sample.h"
#include "audio/voice_slot.h"

// Interpolation modes, the last term of the mixing-routine index.
constexpr uint32_t InterpolationNearest = 0;  // the frame at the integer position
constexpr uint32_t InterpolationLinear = 1;   // between the frame and the next one
constexpr uint32_t InterpolationCubic = 2;    // 4-point cubic Hermite around the frame
constexpr uint32_t InterpolationModeCount = 3;

// Sample values are mixed on a 16-bit scale: 8-bit values are multiplied by 256, 16-bit values
// are used as they stand, unsigned values are re-centred on 0.
template <uint32_t Bits, bool Unsigned>
inline float SampleValue(const uint8_t* data, uint32_t index) {
    if constexpr (Bits == 8) {
        int32_t value = Unsigned ? static_cast<int32_t>(data[index]) - 128
                                 : static_cast<int32_t>(static_cast<int8_t>(data[index]));
        return static_cast<float>(value * 256);
    } else {
        const uint8_t* bytes = data + 2u * index;
        uint32_t raw = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8);
        int32_t value = Unsigned ? static_cast<int32_t>(raw) - 32768
                                 : static_cast<int32_t>(static_cast<int16_t>(raw));
        return static_cast<float>(value);
    }
}

// The fraction of a position as the interpolation sees it: the whole position is taken as a
// single-precision frame count, so the fraction loses bits once the frame index passes 4095.
// x is at most 2^20, so truncating through a 32-bit integer is exact.
inline float PositionFraction(uint32_t position) {
    float x = static_cast<float>(position) * (1.0f / static_cast<float>(FramePositionOne));
    return x - static_cast<float>(static_cast<int32_t>(x));
}

// The last frame of a slot's sample; the interpolation partners never go beyond it.
inline uint32_t LastFrame(const VoiceSlot& slot) {
    uint32_t frames = PositionToFrame(slot.end);
    return frames != 0 ? frames - 1 : 0;
}

// The value of one channel at a position whose whole frame is j.
template <uint32_t Bits, bool Unsigned, uint32_t Channels, uint32_t Interpolation>
inline float InterpolatedValue(const uint8_t* data, uint32_t channel, uint32_t j, uint32_t last,
                               uint32_t position) {
    const float p1 = SampleValue<Bits, Unsigned>(data, j * Channels + channel);
    if constexpr (Interpolation == InterpolationNearest) {
        return p1;
    } else if constexpr (Interpolation == InterpolationLinear) {
        uint32_t k = j + 1 < last ? j + 1 : last;
        const float b = SampleValue<Bits, Unsigned>(data, k * Channels + channel);
        const float f = PositionFraction(position);
        return p1 + f * (b - p1);
    } else {
        // Catmull-Rom tangents; the frame before the first is held at the first, the frames after
        // the last at the last.
        uint32_t before = j != 0 ? j - 1 : 0;
        uint32_t next = j + 1 < last ? j + 1 : last;
        uint32_t after = j + 2 < last ? j + 2 : last;
        const float p0 = SampleValue<Bits, Unsigned>(data, before * Channels + channel);
        const float p2 = SampleValue<Bits, Unsigned>(data, next * Channels + channel);
        const float p3 = SampleValue<Bits, Unsigned>(data, after * Channels + channel);
        const float f = PositionFraction(position);
        const float c1 = 0.5f * (p2 - p0);
        const float c2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
        const float c3 = 0.5f * (p3 - p0) + 1.5f * (p1 - p2);
        return ((c3 * f + c2) * f + c1) * f + p1;
    }
}

// Adds frames output frames to buffer and returns the position after them. A mono sample feeds
// both output channels; a stereo sample feeds left into left and right into right, or its mean
// into a single output channel. One output channel takes the left gain.
template <uint32_t Bits, bool Unsigned, uint32_t SampleChannels, uint32_t OutputChannels,
          uint32_t Interpolation>
uint32_t MixFrames(uint32_t position, float* buffer, const VoiceSlot* slot, const Sample* sample,
                   uint32_t frames) {
    static_assert(SampleChannels == 1 || SampleChannels == 2, "mono or stereo samples");
    static_assert(OutputChannels == 1 || OutputChannels == 2, "mono or stereo output");
    const float leftGain = static_cast<float>(slot->leftGain) / 255.0f;
    const float rightGain = static_cast<float>(slot->rightGain) / 255.0f;
    const uint32_t last = LastFrame(*slot);
    const int32_t step = slot->step;
    const uint8_t* data = sample->data;

    for (uint32_t i = 0; i < frames; ++i) {
        const uint32_t j = PositionToFrame(position);
        const float left = InterpolatedValue<Bits, Unsigned, SampleChannels, Interpolation>(
            data, 0, j, last, position);
        if constexpr (SampleChannels == 1 && OutputChannels == 2) {
            buffer[0] += left * leftGain;
            buffer[1] += left * rightGain;
        } else if constexpr (SampleChannels == 1) {
            buffer[0] += left * leftGain;
        } else {
            const float right = InterpolatedValue<Bits, Unsigned, SampleChannels, Interpolation>(
                data, 1, j, last, position);
            if constexpr (OutputChannels == 2) {
                buffer[0] += left * leftGain;
                buffer[1] += right * rightGain;
            } else {
                buffer[0] += (left + right) * 0.5f * leftGain;
            }
        }
        buffer += OutputChannels;
        position = AdvancePosition(position, step, 1);
    }
    return position;
}
