#include "audio/mono8_stereo_linear_avx2.h"

#include <cstdint>

#include "audio/avx2_support.h"
#include "audio/mix_frames.h"
#include "audio/mono8_stereo_linear.h"
#include "audio/mono8_stereo_linear_sse2.h"

#if VX_MIX_AVX2

#include <immintrin.h>

namespace {

constexpr uint32_t Lanes = 8;
// Each half of a block reads its four frames and partners from one 16-byte window; steps up to
// four frames keep them inside it. Steps up to OneWindowStep keep all eight in one window.
constexpr int32_t MaxBlockStep = 4 * static_cast<int32_t>(FramePositionOne);
constexpr int32_t OneWindowStep = 7600;
constexpr uint32_t WindowBytes = 16;
// Below this position the whole position is exact in a float, and the fraction is its low bits.
constexpr int64_t ExactPositionLimit = int64_t{1} << 24;

// Runs blocks of eight frames: the values and their partners are picked from 16-byte windows by
// a byte shuffle, then interpolated exactly like the plain routine. From one window the lanes
// hold frames 0 1 4 5 | 2 3 6 7, so that duplicating each value in place puts the stereo frames
// in order; from two windows, one per half, they hold 0 1 2 3 | 4 5 6 7. The caller has checked
// that every window lies inside the sample and every position below 2^31, where the signed
// conversion to float rounds like the unsigned one; with ExactPositions, below 2^24.
template <bool Forward, bool OneWindow, bool ExactPositions>
__attribute__((target("avx2"))) uint32_t MixBlocks(uint32_t position, float* buffer, int32_t step,
                                                   const uint8_t* data, uint32_t windowMax,
                                                   __m256 gains, uint32_t blocks) {
    const __m256 fractionScale = _mm256_set1_ps(1.0f / static_cast<float>(FramePositionOne));
    const __m256i fractionMask = _mm256_set1_epi32(static_cast<int32_t>(FramePositionFractionMask));
    const __m256i blockStep = _mm256_set1_epi32(step * static_cast<int32_t>(Lanes));
    // Shuffle control per frame: zero, value, zero, partner; the value's offset is added in.
    const __m256i controlBase = _mm256_set1_epi32(0x01800080);
    // Copies each frame's offset (its low byte) into bytes 1 and 3 of its lane, zeroing 0 and 2:
    // a byte shuffle, where two shifts would load the ports the arithmetic needs.
    const __m256i spreadOffset =
        _mm256_setr_epi8(-128, 0, -128, 0, -128, 4, -128, 4, -128, 8, -128, 8, -128, 12, -128, 12,
                         -128, 0, -128, 0, -128, 4, -128, 4, -128, 8, -128, 8, -128, 12, -128, 12);
    // From two windows each half's window starts at its lowest frame.
    const __m256i baseLane =
        _mm256_setr_epi32(Forward ? 0 : 3, Forward ? 0 : 3, Forward ? 0 : 3, Forward ? 0 : 3,
                          Forward ? 4 : 7, Forward ? 4 : 7, Forward ? 4 : 7, Forward ? 4 : 7);
    const __m256i laneFrames = OneWindow ? _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7)
                                         : _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i positions = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(position)),
                                         _mm256_mullo_epi32(_mm256_set1_epi32(step), laneFrames));

    for (; blocks > 0; --blocks) {
        __m256i window;
        __m256i windowStart;
        if constexpr (OneWindow) {
            // At the sample's end the window ends with the last frame instead.
            uint32_t low = PositionToFrame(AdvancePosition(position, step, Forward ? 0 : 7));
            if (low > windowMax) low = windowMax;
            windowStart = _mm256_set1_epi32(static_cast<int32_t>(low));
            window = _mm256_broadcastsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + low)));
        } else {
            const uint32_t lowFirst =
                PositionToFrame(AdvancePosition(position, step, Forward ? 0 : 3));
            const uint32_t lowSecond =
                PositionToFrame(AdvancePosition(position, step, Forward ? 4 : 7));
            window = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(data + lowSecond),
                                         reinterpret_cast<const __m128i*>(data + lowFirst));
        }
        const __m256i frameIndex = _mm256_srli_epi32(positions, FramePositionShift);
        if constexpr (!OneWindow) windowStart = _mm256_permutevar8x32_epi32(frameIndex, baseLane);
        const __m256i offset = _mm256_sub_epi32(frameIndex, windowStart);
        const __m256i control =
            _mm256_add_epi32(controlBase, _mm256_shuffle_epi8(offset, spreadOffset));
        const __m256i picked = _mm256_shuffle_epi8(window, control);
        const __m256i a = _mm256_srai_epi32(_mm256_slli_epi32(picked, 16), 16);
        const __m256i b = _mm256_srai_epi32(picked, 16);
        __m256 f;
        if constexpr (ExactPositions) {
            f = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(positions, fractionMask)),
                              fractionScale);
        } else {
            const __m256 x = _mm256_mul_ps(_mm256_cvtepi32_ps(positions), fractionScale);
            f = _mm256_sub_ps(x, _mm256_cvtepi32_ps(_mm256_cvttps_epi32(x)));
        }
        // The values are 16-bit: their difference converts exactly, as the float one would be.
        const __m256 v = _mm256_add_ps(
            _mm256_cvtepi32_ps(a), _mm256_mul_ps(f, _mm256_cvtepi32_ps(_mm256_sub_epi32(b, a))));
        __m256 frames0to3, frames4to7;
        if constexpr (OneWindow) {
            // v0 v0 v1 v1 | v2 v2 v3 v3 and v4 v4 v5 v5 | v6 v6 v7 v7.
            frames0to3 = _mm256_unpacklo_ps(v, v);
            frames4to7 = _mm256_unpackhi_ps(v, v);
        } else {
            // v0 v0 v1 v1 | v4 v4 v5 v5 and v2 v2 v3 v3 | v6 v6 v7 v7, then in frame order.
            const __m256 lowPairs = _mm256_unpacklo_ps(v, v);
            const __m256 highPairs = _mm256_unpackhi_ps(v, v);
            frames0to3 = _mm256_permute2f128_ps(lowPairs, highPairs, 0x20);
            frames4to7 = _mm256_permute2f128_ps(lowPairs, highPairs, 0x31);
        }
        _mm256_storeu_ps(buffer,
                         _mm256_add_ps(_mm256_loadu_ps(buffer), _mm256_mul_ps(frames0to3, gains)));
        _mm256_storeu_ps(buffer + 8, _mm256_add_ps(_mm256_loadu_ps(buffer + 8),
                                                   _mm256_mul_ps(frames4to7, gains)));
        buffer += 2 * Lanes;
        positions = _mm256_add_epi32(positions, blockStep);
        position = AdvancePosition(position, step, Lanes);
    }
    return position;
}

template <bool Forward>
__attribute__((target("avx2"))) uint32_t MixBlocksFor(uint32_t position, float* buffer,
                                                      int32_t step, bool oneWindow,
                                                      const uint8_t* data, uint32_t windowMax,
                                                      __m256 gains, uint32_t blocks) {
    const int64_t highest = Forward ? position + (static_cast<int64_t>(Lanes) * blocks - 1) * step
                                    : static_cast<int64_t>(position);
    if (highest < ExactPositionLimit)
        return oneWindow ? MixBlocks<Forward, true, true>(position, buffer, step, data, windowMax,
                                                          gains, blocks)
                         : MixBlocks<Forward, false, true>(position, buffer, step, data, windowMax,
                                                           gains, blocks);
    return oneWindow ? MixBlocks<Forward, true, false>(position, buffer, step, data, windowMax,
                                                       gains, blocks)
                     : MixBlocks<Forward, false, false>(position, buffer, step, data, windowMax,
                                                        gains, blocks);
}

// The frames of a run that whole blocks cannot take (fewer than eight left, or next to the
// sample's ends): up to eight frames at once, interpolated and added like a block, with every
// frame index held at the last frame and the partner of the last frame being itself. The lanes
// beyond count pick some frame of the sample and are left out of the stores. Steps up to
// OneWindowStep pick from one 16-byte window, ending with the last frame at the sample's end;
// longer ones load each value on its own. Every position is below 2^31, as the sample is
// shorter than 2^19 frames.
__attribute__((target("avx2"))) uint32_t MixTail(uint32_t position, float* buffer, int32_t step,
                                                 bool oneWindow, const uint8_t* data, uint32_t last,
                                                 uint32_t windowMax, __m256 gains, uint32_t count) {
    const __m256i laneFrames = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i positions =
        _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(position)),
                         _mm256_mullo_epi32(_mm256_set1_epi32(step), laneFrames));
    const __m256i lastFrame = _mm256_set1_epi32(static_cast<int32_t>(last));
    const __m256i frames =
        _mm256_min_epu32(_mm256_srli_epi32(positions, FramePositionShift), lastFrame);
    const __m256i partners =
        _mm256_min_epu32(_mm256_add_epi32(frames, _mm256_set1_epi32(1)), lastFrame);
    __m256i a, b;
    if (oneWindow) {
        // The lowest frame of the run's lanes starts the window.
        const uint32_t lowest =
            PositionToFrame(AdvancePosition(position, step, step > 0 ? 0 : count - 1));
        const uint32_t low = lowest < windowMax ? lowest : windowMax;
        const __m256i window = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + low)));
        const __m256i windowStart = _mm256_set1_epi32(static_cast<int32_t>(low));
        // Per frame: zero, value, zero, partner.
        const __m256i control = _mm256_add_epi32(
            _mm256_set1_epi32(0x00800080),
            _mm256_add_epi32(_mm256_slli_epi32(_mm256_sub_epi32(frames, windowStart), 8),
                             _mm256_slli_epi32(_mm256_sub_epi32(partners, windowStart), 24)));
        const __m256i picked = _mm256_shuffle_epi8(window, control);
        a = _mm256_srai_epi32(_mm256_slli_epi32(picked, 16), 16);
        b = _mm256_srai_epi32(picked, 16);
    } else {
        alignas(32) uint32_t frame[Lanes];
        alignas(32) uint32_t partner[Lanes];
        _mm256_store_si256(reinterpret_cast<__m256i*>(frame), frames);
        _mm256_store_si256(reinterpret_cast<__m256i*>(partner), partners);
        // Built in registers: a vector load from single stores would stall.
        const auto value = [data](uint32_t j) { return static_cast<int8_t>(data[j]) * 256; };
        a = _mm256_setr_epi32(value(frame[0]), value(frame[1]), value(frame[2]), value(frame[3]),
                              value(frame[4]), value(frame[5]), value(frame[6]), value(frame[7]));
        b = _mm256_setr_epi32(value(partner[0]), value(partner[1]), value(partner[2]),
                              value(partner[3]), value(partner[4]), value(partner[5]),
                              value(partner[6]), value(partner[7]));
    }
    const __m256 x = _mm256_mul_ps(_mm256_cvtepi32_ps(positions),
                                   _mm256_set1_ps(1.0f / static_cast<float>(FramePositionOne)));
    const __m256 f = _mm256_sub_ps(x, _mm256_cvtepi32_ps(_mm256_cvttps_epi32(x)));
    const __m256 v = _mm256_add_ps(_mm256_cvtepi32_ps(a),
                                   _mm256_mul_ps(f, _mm256_cvtepi32_ps(_mm256_sub_epi32(b, a))));
    const __m256 lowPairs = _mm256_unpacklo_ps(v, v);
    const __m256 highPairs = _mm256_unpackhi_ps(v, v);
    const __m256 frames0to3 = _mm256_permute2f128_ps(lowPairs, highPairs, 0x20);
    const __m256 frames4to7 = _mm256_permute2f128_ps(lowPairs, highPairs, 0x31);
    // Buffer values 0..2 x count - 1 are the run's.
    const __m256i valueCount = _mm256_set1_epi32(static_cast<int32_t>(2 * count));
    const __m256i mask0to3 = _mm256_cmpgt_epi32(valueCount, laneFrames);
    const __m256i mask4to7 =
        _mm256_cmpgt_epi32(valueCount, _mm256_add_epi32(laneFrames, _mm256_set1_epi32(8)));
    _mm256_maskstore_ps(
        buffer, mask0to3,
        _mm256_add_ps(_mm256_maskload_ps(buffer, mask0to3), _mm256_mul_ps(frames0to3, gains)));
    _mm256_maskstore_ps(
        buffer + 8, mask4to7,
        _mm256_add_ps(_mm256_maskload_ps(buffer + 8, mask4to7), _mm256_mul_ps(frames4to7, gains)));
    return AdvancePosition(position, step, count);
}

// Whole blocks that can run from position: every frame before the last one (whose partner is
// itself), and from two windows every window inside the sample; either keeps every position
// below 2^31. When none can, plainFrames tells how many frames to mix without blocks before
// they can run again (all, when they cannot). Counts no further than wanted blocks.
uint32_t BlocksFrom(uint32_t position, int32_t step, uint32_t last, bool oneWindow, uint32_t wanted,
                    uint32_t* plainFrames) {
    const int64_t windowLimit =
        static_cast<int64_t>(FramesToPosition(oneWindow ? last : last + 1 - WindowBytes));
    const int64_t span = static_cast<int64_t>(step) * (Lanes - 1);
    const int64_t blockAdvance = static_cast<int64_t>(step) * Lanes;
    const int64_t start = position;
    *plainFrames = UINT32_MAX;
    // Mostly every block wanted can run; the divisions are for the others.
    const int64_t lastBlockStart = start + blockAdvance * (wanted - 1);
    if (step > 0) {
        if (start + span >= windowLimit) return 0;
        if (lastBlockStart + span < windowLimit) return wanted;
        return static_cast<uint32_t>((windowLimit - 1 - start - span) / blockAdvance + 1);
    }
    if (start + span < 0) return 0;
    if (start >= windowLimit) {
        *plainFrames = static_cast<uint32_t>((start - windowLimit) / -step + 1);
        return 0;
    }
    if (lastBlockStart + span >= 0) return wanted;
    return static_cast<uint32_t>((start + span) / -blockAdvance + 1);
}

}  // namespace

__attribute__((target("avx2"))) uint32_t MixMono8StereoLinearAvx2(uint32_t position, float* buffer,
                                                                  const VoiceSlot* slot,
                                                                  const Sample* sample,
                                                                  uint32_t frames) {
    const uint32_t last = LastFrame(*slot);
    const int32_t step = slot->step;
    if (step == 0 || step > MaxBlockStep || step < -MaxBlockStep || last < WindowBytes ||
        last >= (1u << 19))
        return MixMono8StereoLinearSse2(position, buffer, slot, sample, frames);

    const float leftGain = static_cast<float>(slot->leftGain) / 255.0f;
    const float rightGain = static_cast<float>(slot->rightGain) / 255.0f;
    const __m256 gains = _mm256_setr_ps(leftGain, rightGain, leftGain, rightGain, leftGain,
                                        rightGain, leftGain, rightGain);
    const bool oneWindow = step <= OneWindowStep && step >= -OneWindowStep;
    const uint32_t windowMax = last + 1 - WindowBytes;
    while (frames > 0) {
        uint32_t plainFrames = UINT32_MAX;
        const uint32_t blocks = frames >= Lanes ? BlocksFrom(position, step, last, oneWindow,
                                                             frames / Lanes, &plainFrames)
                                                : 0;
        if (blocks == 0) {
            // Near the sample's ends or at the run's end: up to eight frames in the tail's lanes.
            uint32_t n = plainFrames < frames ? plainFrames : frames;
            if (n > Lanes) n = Lanes;
            position =
                MixTail(position, buffer, step, oneWindow, sample->data, last, windowMax, gains, n);
            buffer += 2 * n;
            frames -= n;
            continue;
        }
        position = step > 0 ? MixBlocksFor<true>(position, buffer, step, oneWindow, sample->data,
                                                 windowMax, gains, blocks)
                            : MixBlocksFor<false>(position, buffer, step, oneWindow, sample->data,
                                                  windowMax, gains, blocks);
        buffer += 2 * Lanes * blocks;
        frames -= Lanes * blocks;
    }
    return position;
}

#else

uint32_t MixMono8StereoLinearAvx2(uint32_t position, float* buffer, const VoiceSlot* slot,
                                  const Sample* sample, uint32_t frames) {
    return MixMono8StereoLinearScalar(position, buffer, slot, sample, frames);
}

#endif
