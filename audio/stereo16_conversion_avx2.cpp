#include "audio/stereo16_conversion_avx2.h"

#include "audio/avx2_support.h"

#if VX_MIX_AVX2

#include <immintrin.h>

// Multiply, max, min and truncation as the SSE2 blocks do them (max and min keep the plain
// conversion's handling of values that are not numbers); the packed frames are then put in order
// and split into left and right.
__attribute__((target("avx2"))) std::size_t ConvertStereo16BlocksAvx2(const float* buffer,
                                                                      uint8_t* left, uint8_t* right,
                                                                      std::size_t frames,
                                                                      float gain) {
    const __m256 gains = _mm256_set1_ps(gain);
    const __m256 low = _mm256_set1_ps(-32768.0f);
    const __m256 high = _mm256_set1_ps(32767.0f);
    // Within each 128-bit half: the four left values, then the four right values.
    const __m256i split = _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15, 0,
                                           1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15);
    std::size_t i = 0;
    for (; i + 8 <= frames; i += 8) {
        const float* in = buffer + 2 * i;
        const __m256 first =
            _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(_mm256_loadu_ps(in), gains), low), high);
        const __m256 second =
            _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(_mm256_loadu_ps(in + 8), gains), low), high);
        // Frames 0 1 4 5 | 2 3 6 7, then 0 1 2 3 | 4 5 6 7.
        __m256i packed =
            _mm256_packs_epi32(_mm256_cvttps_epi32(first), _mm256_cvttps_epi32(second));
        packed = _mm256_permute4x64_epi64(packed, 0xD8);
        // Left 0-3, right 0-3 | left 4-7, right 4-7, then left 0-7 | right 0-7.
        packed = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(packed, split), 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(left + 2 * i), _mm256_castsi256_si128(packed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(right + 2 * i),
                         _mm256_extracti128_si256(packed, 1));
    }
    return i;
}

#else

std::size_t ConvertStereo16BlocksAvx2(const float*, uint8_t*, uint8_t*, std::size_t, float) {
    return 0;
}

#endif
