#pragma once

// Where the build carries AVX2 routines beside the SSE2 ones, chosen at run time: 64-bit x86 with
// GCC or Clang, not on Windows, where the compiler cannot keep spilled 256-bit registers aligned
// on the stack. A build for SSE2 only (VX_MIX_SSE2_ONLY) leaves them out too.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__) && !defined(_WIN32) && \
    !defined(VX_MIX_SSE2_ONLY)
#define VX_MIX_AVX2 1
#endif

// True when this build has the AVX2 routines and the processor runs them.
bool Avx2Usable();
