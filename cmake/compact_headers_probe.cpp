// A program of four sections, linked with its symbol table: the build runs compact_headers on it
// and checks that the symbols still read the same. The 32-bit link keeps the imports in the code
// section (cmake/program.ld), so there the fourth section is one more of the probe's own, as the
// program's with the song's section added; the 64-bit link has a section of imports instead.
#include <windows.h>

int probeData = 7;
int probeZeroed;
#ifndef _WIN64
__attribute__((section(".probe"))) int probeExtra = 1;
#else
int probeExtra = 1;
#endif

extern "C" void ProbeStart() {
    probeZeroed = probeData + probeExtra;
    ExitProcess(static_cast<UINT>(probeZeroed));
}
