/*
 * Interleaves two 16-bit channels, eight frames at a time with SSE2 where the compiler targets it,
 * and finishes the rest with a plain loop.
 */
#include "tools/common/stereo_interleave.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void InterleaveStereo16(const int16_t* left, const int16_t* right, uint32_t frames, int16_t* out) {
    uint32_t i = 0;
#if defined(__SSE2__)
    // unpacklo pairs the first four samples of each channel as L0 R0 L1 R1 and so on, and unpackhi
    // pairs the last four. The loads and stores are unaligned, so the buffers need no alignment.
    for (; i + 8 <= frames; i += 8, out += 16) {
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left + i));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(right + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(l, r));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi16(l, r));
    }
#endif
    // Handles the remainder; for example, 13 frames take 8 in the SSE2 loop and 5 here, or all 13
    // without SSE2.
    for (; i < frames; ++i) {
        *out++ = left[i];
        *out++ = right[i];
    }
}
