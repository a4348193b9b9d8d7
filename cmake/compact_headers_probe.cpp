// A 32-bit program of four sections, linked with its symbol table: the build runs compact_headers
// on it and checks that the symbols still read the same. The link keeps the imports in the code
// section (cmake/program.ld), so the fourth section is one more of the probe's own.
#include <windows.h>

int probeData = 7;
int probeZeroed;
__attribute__((section(".probe"))) int probeExtra = 1;

extern "C" void ProbeStart() {
    probeZeroed = probeData + probeExtra;
    ExitProcess(static_cast<UINT>(probeZeroed));
}
