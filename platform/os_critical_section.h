#pragma once
// The operating system's recursive mutual-exclusion primitive (a Win32 critical section, a
// recursive pthread mutex), kept in opaque storage so callers need no system header. Aligned like
// a pointer, which is what both need: 4 bytes on 32-bit builds, where the memory manager's blocks
// give no more, and 8 on 64-bit ones.
#include <cstdint>

struct OsCriticalSection {
    alignas(void*) unsigned char storage[48];
};

void OsCriticalSectionInit(OsCriticalSection& section);
void OsCriticalSectionDelete(OsCriticalSection& section);
void OsCriticalSectionEnter(OsCriticalSection& section);
bool OsCriticalSectionTryEnter(OsCriticalSection& section);
void OsCriticalSectionLeave(OsCriticalSection& section);
