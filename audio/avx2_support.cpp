/*
 * Tells at run time whether this build's AVX2 routines can run on this processor.
 */
#include "audio/avx2_support.h"

bool Avx2Usable() {
#if VX_MIX_AVX2
    return __builtin_cpu_supports("avx2");
#else
    // Builds without the routines never select them, whatever the processor supports.
    return false;
#endif
}
