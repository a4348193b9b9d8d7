// A program of four sections (code, data with imports, zeroed data and one section more, as the
// program's with a section added), linked with its symbol table: the build runs compact_headers on
// it and checks that the symbols still read the same.
#include <windows.h>

int probeData = 7;
int probeZeroed;
__attribute__((section(".probe"))) int probeExtra = 1;

extern "C" void ProbeStart() {
    probeZeroed = probeData + probeExtra;
    ExitProcess(static_cast<UINT>(probeZeroed));
}
