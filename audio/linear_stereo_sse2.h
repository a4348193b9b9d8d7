#pragma once

// SSE2 versions of the linear routines with stereo output, for signed 8-bit and 16-bit samples
// of one or two channels: four frames per step with the plain routine's single-precision
// arithmetic in the same order, so the results are the same bits. Each frame's values and their
// partners come from scalar loads; the interpolation, the gains and the accumulation run four
// frames at once. Built wherever the compiler targets SSE2: every x86-64 build and the
// 32-bit builds with -msse2.

#if defined(__SSE2__)
#define VX_MIX_SSE2 1
#endif

#if VX_MIX_SSE2

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "audio/mix_frames.h"
#if VX_COMPACT_MIXING
#include "audio/mix_frames_any_format.h"
#include "audio/mixing_routines.h"
#endif

namespace linear_stereo_sse2 {

constexpr uint32_t Lanes = 4;
// Up to here a position converts to float alike as a signed and as an unsigned number.
constexpr int64_t SignedPositionLimit = int64_t{1} << 31;

inline uint32_t Load32(const uint8_t* bytes) {
    uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

inline uint16_t Load16(const uint8_t* bytes) {
    uint16_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Four 32-bit words, lane 0 first.
inline __m128i Words(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
    return _mm_setr_epi32(static_cast<int32_t>(w0), static_cast<int32_t>(w1),
                          static_cast<int32_t>(w2), static_cast<int32_t>(w3));
}

// The signed 16-bit value in the low or high half of each word, or the signed byte at a byte
// position of each word times 256: the values on the mixing scale, as SampleValue gives them.
inline __m128i LowHalf(__m128i words) {
    return _mm_srai_epi32(_mm_slli_epi32(words, 16), 16);
}
inline __m128i HighHalf(__m128i words) {
    return _mm_srai_epi32(words, 16);
}
template <int Byte>
inline __m128i ByteTimes256(__m128i words) {
    const __m128i scaled = _mm_srai_epi32(_mm_slli_epi32(words, 24 - 8 * Byte), 16);
    if constexpr (Byte == 0)
        return scaled;
    else
        return _mm_and_si128(scaled, _mm_set1_epi32(~0xFF));
}

// Per channel, the four frames' values and their partners (the next frames).
struct FrameValues {
    __m128i leftA, leftB, rightA, rightB;  // right: stereo samples only
};

// The values of four frames whose whole frames are j0..j3; each has its next frame inside the
// sample.
template <uint32_t Bits, uint32_t SampleChannels>
inline FrameValues LoadFrames(const uint8_t* data, uint32_t j0, uint32_t j1, uint32_t j2,
                              uint32_t j3) {
    FrameValues values;
    if constexpr (Bits == 8 && SampleChannels == 1) {
        // Each word: value, partner.
        __m128i words = _mm_cvtsi32_si128(Load16(data + j0));
        words = _mm_insert_epi16(words, Load16(data + j1), 2);
        words = _mm_insert_epi16(words, Load16(data + j2), 4);
        words = _mm_insert_epi16(words, Load16(data + j3), 6);
        values.leftA = ByteTimes256<0>(words);
        values.leftB = ByteTimes256<1>(words);
    } else if constexpr (Bits == 16 && SampleChannels == 1) {
        const __m128i words = Words(Load32(data + 2 * j0), Load32(data + 2 * j1),
                                    Load32(data + 2 * j2), Load32(data + 2 * j3));
        values.leftA = LowHalf(words);
        values.leftB = HighHalf(words);
    } else if constexpr (Bits == 8) {
        // Each word: left, right, partner left, partner right.
        const __m128i words = Words(Load32(data + 2 * j0), Load32(data + 2 * j1),
                                    Load32(data + 2 * j2), Load32(data + 2 * j3));
        values.leftA = ByteTimes256<0>(words);
        values.rightA = ByteTimes256<1>(words);
        values.leftB = ByteTimes256<2>(words);
        values.rightB = ByteTimes256<3>(words);
    } else {
        const __m128i frames = Words(Load32(data + 4 * j0), Load32(data + 4 * j1),
                                     Load32(data + 4 * j2), Load32(data + 4 * j3));
        const __m128i partners = Words(Load32(data + 4 * j0 + 4), Load32(data + 4 * j1 + 4),
                                       Load32(data + 4 * j2 + 4), Load32(data + 4 * j3 + 4));
        values.leftA = LowHalf(frames);
        values.rightA = HighHalf(frames);
        values.leftB = LowHalf(partners);
        values.rightB = HighHalf(partners);
    }
    return values;
}

// a + f x (b - a), as InterpolatedValue computes it.
inline __m128 Interpolate(__m128i a, __m128i b, __m128 f) {
    // The values are 16-bit, so their float difference is exact and equals the integer one,
    // converted once: an integer subtraction spares the float ports a subtraction.
    return _mm_add_ps(_mm_cvtepi32_ps(a), _mm_mul_ps(f, _mm_cvtepi32_ps(_mm_sub_epi32(b, a))));
}

// Adds left/right pairs times the gains to four interleaved stereo frames.
inline void Accumulate(float* buffer, __m128 left, __m128 right, __m128 gains) {
    const __m128 first = _mm_unpacklo_ps(left, right);
    const __m128 second = _mm_unpackhi_ps(left, right);
    _mm_storeu_ps(buffer, _mm_add_ps(_mm_loadu_ps(buffer), _mm_mul_ps(first, gains)));
    _mm_storeu_ps(buffer + 4, _mm_add_ps(_mm_loadu_ps(buffer + 4), _mm_mul_ps(second, gains)));
}

// Mixes blocks of four frames. The caller has checked that every frame's partner is the next
// frame and every position lies below 2^31; with ExactPositions, below 2^24, where the float
// conversion is exact and the fraction is the position's low bits.
template <uint32_t Bits, uint32_t SampleChannels, bool ExactPositions>
uint32_t MixBlocks(uint32_t position, float* buffer, int32_t step, const uint8_t* data,
                   __m128 gains, uint32_t blocks) {
    const __m128 fractionScale = _mm_set1_ps(1.0f / static_cast<float>(FramePositionOne));
    const __m128i fractionMask = _mm_set1_epi32(static_cast<int32_t>(FramePositionFractionMask));
    const __m128i blockStep = _mm_set1_epi32(static_cast<int32_t>(AdvancePosition(0, step, Lanes)));
    __m128i positions =
        _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(position)),
                      _mm_setr_epi32(0, static_cast<int32_t>(AdvancePosition(0, step, 1)),
                                     static_cast<int32_t>(AdvancePosition(0, step, 2)),
                                     static_cast<int32_t>(AdvancePosition(0, step, 3))));
    for (; blocks > 0; --blocks) {
        const uint32_t p1 = AdvancePosition(position, step, 1);
        const uint32_t p2 = AdvancePosition(position, step, 2);
        const uint32_t p3 = AdvancePosition(position, step, 3);
        const FrameValues values =
            LoadFrames<Bits, SampleChannels>(data, PositionToFrame(position), PositionToFrame(p1),
                                             PositionToFrame(p2), PositionToFrame(p3));

        // The fraction as PositionFraction takes it: through the whole position as a float.
        __m128 f;
        if constexpr (ExactPositions) {
            f = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(positions, fractionMask)), fractionScale);
        } else {
            const __m128 x = _mm_mul_ps(_mm_cvtepi32_ps(positions), fractionScale);
            f = _mm_sub_ps(x, _mm_cvtepi32_ps(_mm_cvttps_epi32(x)));
        }

        const __m128 left = Interpolate(values.leftA, values.leftB, f);
        if constexpr (SampleChannels == 1)
            Accumulate(buffer, left, left, gains);
        else
            Accumulate(buffer, left, Interpolate(values.rightA, values.rightB, f), gains);
        buffer += 2 * Lanes;
        positions = _mm_add_epi32(positions, blockStep);
        position = AdvancePosition(position, step, Lanes);
    }
    return position;
}

// Whole blocks that can run from position: every frame before the last one (whose partner is
// itself, which the loads do not know) and below 2^31. When none can, plainFrames tells how many
// frames to mix one by one before blocks can run again (all, when they cannot). Counts no further
// than wanted blocks.
inline uint32_t BlocksFrom(uint32_t position, int32_t step, uint32_t last, uint32_t wanted,
                           uint32_t* plainFrames) {
    const int64_t limit = FramesToPosition(last) < SignedPositionLimit
                              ? static_cast<int64_t>(FramesToPosition(last))
                              : SignedPositionLimit;
    const int64_t start = position;
    *plainFrames = UINT32_MAX;
    if (step > 0) {
        const int64_t span = int64_t{3} * step;
        if (start + span >= limit) return 0;
        // Mostly every block wanted can run; the division is for the others. Its operands fit 32
        // bits (the room is below 2^31, a longer block advance leaves room for one block), so the
        // 32-bit build needs no 64-bit division routine.
        const int64_t blockAdvance = int64_t{Lanes} * step;
        if (start + blockAdvance * (wanted - 1) + span < limit) return wanted;
        if (blockAdvance > INT32_MAX) return 1;
        return static_cast<uint32_t>(limit - 1 - start - span) /
                   static_cast<uint32_t>(blockAdvance) +
               1;
    }
    // Backward or standing still, a block's first frame is its highest.
    if (start >= limit) {
        *plainFrames =
            step == 0
                ? UINT32_MAX
                : static_cast<uint32_t>(start - limit) / (0u - static_cast<uint32_t>(step)) + 1;
        return 0;
    }
    return wanted;
}

// The frames mixed one by one: the plain routine, or in builds for size the loop for every
// format, which gives the same bits.
template <uint32_t Bits, uint32_t SampleChannels>
uint32_t MixPlain(uint32_t position, float* buffer, const VoiceSlot* slot, const Sample* sample,
                  uint32_t frames) {
#if VX_COMPACT_MIXING
    constexpr uint32_t format = MixingStereoOutput | (Bits == 16 ? Mixing16Bit : 0) |
                                (SampleChannels == 2 ? MixingStereoSample : 0);
    return MixFramesAnyFormat(InterpolationModeCount * format + InterpolationLinear, position,
                              buffer, slot, sample, frames);
#else
    return MixFrames<Bits, false, SampleChannels, 2, InterpolationLinear>(position, buffer, slot,
                                                                          sample, frames);
#endif
}

}  // namespace linear_stereo_sse2

// The linear routine for signed samples and stereo output, four frames at a time where every
// frame of the four has its partner inside the sample and its position below 2^31; the plain
// routine for the other frames.
template <uint32_t Bits, uint32_t SampleChannels>
uint32_t MixLinearStereoSse2(uint32_t position, float* buffer, const VoiceSlot* slot,
                             const Sample* sample, uint32_t frames) {
    using namespace linear_stereo_sse2;
    constexpr auto Plain = &MixPlain<Bits, SampleChannels>;
    const uint32_t last = LastFrame(*slot);
    const int32_t step = slot->step;
    const uint8_t* data = sample->data;
    const float leftGain = static_cast<float>(slot->leftGain) / 255.0f;
    const float rightGain = static_cast<float>(slot->rightGain) / 255.0f;
    const __m128 gains = _mm_setr_ps(leftGain, rightGain, leftGain, rightGain);

    while (frames >= Lanes) {
        uint32_t plainFrames;
        uint32_t blocks = BlocksFrom(position, step, last, frames / Lanes, &plainFrames);
        if (blocks == 0) {
            if (plainFrames > frames) plainFrames = frames;
            position = Plain(position, buffer, slot, sample, plainFrames);
            buffer += 2 * plainFrames;
            frames -= plainFrames;
            continue;
        }
        const int64_t highest = step > 0 ? position + (int64_t{Lanes} * blocks - 1) * step
                                         : static_cast<int64_t>(position);
        position = highest < (int64_t{1} << 24) ? MixBlocks<Bits, SampleChannels, true>(
                                                      position, buffer, step, data, gains, blocks)
                                                : MixBlocks<Bits, SampleChannels, false>(
                                                      position, buffer, step, data, gains, blocks);
        buffer += 2 * Lanes * blocks;
        frames -= Lanes * blocks;
    }
    return Plain(position, buffer, slot, sample, frames);
}

#endif
