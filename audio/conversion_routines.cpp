#include "audio/conversion_routines.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "audio/avx2_support.h"
#include "audio/stereo16_conversion_avx2.h"

namespace {

constexpr float LowBound(uint32_t bits) {
    return bits == 8 ? -128.0f : -32768.0f;
}
constexpr float HighBound(uint32_t bits) {
    return bits == 8 ? 127.0f : 32767.0f;
}

// One output sample of bits bits: scaled, clamped, truncated toward zero, re-centred when
// unsigned, stored in native byte order. A value that is not a number ends at the low bound.
// Written as selects so that the stereo loop below vectorises.
inline void StoreSample(uint8_t* out, float value, float gain, uint32_t bits, bool isUnsigned) {
    const int32_t offset = isUnsigned ? (bits == 8 ? 128 : 32768) : 0;
    float y = value * gain;
    y = y > LowBound(bits) ? y : LowBound(bits);
    y = y < HighBound(bits) ? y : HighBound(bits);
    int32_t stored = static_cast<int32_t>(y) + offset;
    if (bits == 8) {
        *out = static_cast<uint8_t>(stored);
    } else {
        uint16_t sample = static_cast<uint16_t>(stored);
        std::memcpy(out, &sample, sizeof sample);
    }
}

template <uint32_t Bits, bool Unsigned>
inline void StoreSample(uint8_t* out, float value, float gain) {
    StoreSample(out, value, gain, Bits, Unsigned);
}

#if defined(__SSE2__)
// 16-bit signed stereo into two regions, eight frames at a time: the same multiply and clamp
// (max and min keep the selects' handling of values that are not numbers), then truncation.
// Returns the frames done.
std::size_t ConvertStereo16Blocks(const float* buffer, uint8_t* left, uint8_t* right,
                                  std::size_t frames, float gain) {
    const __m128 gains = _mm_set1_ps(gain);
    const __m128 low = _mm_set1_ps(LowBound(16));
    const __m128 high = _mm_set1_ps(HighBound(16));
    std::size_t i = 0;
    for (; i + 8 <= frames; i += 8) {
        const float* in = buffer + 2 * i;
        const __m128 f0 = _mm_loadu_ps(in);      // L0 R0 L1 R1
        const __m128 f1 = _mm_loadu_ps(in + 4);  // L2 R2 L3 R3
        const __m128 f2 = _mm_loadu_ps(in + 8);
        const __m128 f3 = _mm_loadu_ps(in + 12);
        __m128 l0 = _mm_shuffle_ps(f0, f1, _MM_SHUFFLE(2, 0, 2, 0));
        __m128 r0 = _mm_shuffle_ps(f0, f1, _MM_SHUFFLE(3, 1, 3, 1));
        __m128 l1 = _mm_shuffle_ps(f2, f3, _MM_SHUFFLE(2, 0, 2, 0));
        __m128 r1 = _mm_shuffle_ps(f2, f3, _MM_SHUFFLE(3, 1, 3, 1));
        l0 = _mm_min_ps(_mm_max_ps(_mm_mul_ps(l0, gains), low), high);
        r0 = _mm_min_ps(_mm_max_ps(_mm_mul_ps(r0, gains), low), high);
        l1 = _mm_min_ps(_mm_max_ps(_mm_mul_ps(l1, gains), low), high);
        r1 = _mm_min_ps(_mm_max_ps(_mm_mul_ps(r1, gains), low), high);
        const __m128i leftSamples = _mm_packs_epi32(_mm_cvttps_epi32(l0), _mm_cvttps_epi32(l1));
        const __m128i rightSamples = _mm_packs_epi32(_mm_cvttps_epi32(r0), _mm_cvttps_epi32(r1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(left + 2 * i), leftSamples);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(right + 2 * i), rightSamples);
    }
    return i;
}
#endif

template <uint32_t Bits, bool Unsigned>
void ConvertSplit(const float* buffer, uint8_t* const* outputs, uint32_t count, uint32_t samples,
                  float gain) {
    constexpr std::size_t Bytes = Bits / 8;
    if (count == 2) {
        // Stereo into two regions, the program's case: a plain loop the compiler vectorises.
        uint8_t* left = outputs[0];
        uint8_t* right = outputs[1];
        const std::size_t frames = samples / 2;
        std::size_t i = 0;
        if constexpr (Bits == 16 && !Unsigned) {
            static const bool avx2 = Avx2Usable();
            if (avx2) i = ConvertStereo16BlocksAvx2(buffer, left, right, frames, gain);
#if defined(__SSE2__)
            else
                i = ConvertStereo16Blocks(buffer, left, right, frames, gain);
#endif
        }
        for (; i < frames; ++i) {
            StoreSample<Bits, Unsigned>(left + i * Bytes, buffer[2 * i], gain);
            StoreSample<Bits, Unsigned>(right + i * Bytes, buffer[2 * i + 1], gain);
        }
        if (samples % 2 != 0)
            StoreSample<Bits, Unsigned>(left + frames * Bytes, buffer[samples - 1], gain);
        return;
    }
    uint8_t* out[ConversionMaxOutputs];
    for (uint32_t c = 0; c < count; ++c) out[c] = outputs[c];
    uint32_t i = 0;
    // Whole frames of count values, then the values of a last partial frame.
    for (uint32_t frames = samples / count; frames > 0; --frames) {
        for (uint32_t c = 0; c < count; ++c, ++i) {
            StoreSample<Bits, Unsigned>(out[c], buffer[i], gain);
            out[c] += Bytes;
        }
    }
    for (uint32_t c = 0; i < samples; ++c, ++i)
        StoreSample<Bits, Unsigned>(out[c], buffer[i], gain);
}

}  // namespace

const std::array<SplitConversion, ConversionRoutineCount> SplitConversions = {{
    nullptr,
    nullptr,
    &ConvertSplit<8, false>,
    &ConvertSplit<8, true>,
    &ConvertSplit<16, false>,
    &ConvertSplit<16, true>,
}};

void ConvertAnyFormat(uint32_t index, const float* buffer, uint8_t* const* outputs, uint32_t count,
                      uint32_t samples, float gain) {
    const uint32_t bytes = index / 2;
    const bool isUnsigned = index % 2 != 0;
    // Region by region: region c takes values c, c + count, c + 2 x count and so on.
    for (uint32_t c = 0; c < count; ++c) {
        uint8_t* out = outputs[c];
        for (uint32_t i = c; i < samples; i += count, out += bytes)
            StoreSample(out, buffer[i], gain, 8 * bytes, isUnsigned);
    }
}

uint32_t ConversionRoutineIndex(uint16_t bits, uint32_t unsignedOutput) {
    // Only whole 8- and 16-bit samples: other widths below 24 bits would share a routine whose
    // sample size does not match theirs.
    if (bits != 8 && bits != 16) return ConversionRoutineCount;
    return (unsignedOutput != 0 ? 1u : 0u) + 2u * (bits / 8u);
}
