// A program of four sections (code, data, zeroed data, imports), like the real one, linked with
// its symbol table: the build runs compact_headers on it and checks that the symbols still read
// the same.
#include <windows.h>

int probeData = 7;
int probeZeroed;

extern "C" void ProbeStart() {
    probeZeroed = probeData;
    ExitProcess(static_cast<UINT>(probeZeroed));
}
