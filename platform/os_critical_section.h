#pragma once
// The operating system's recursive mutual-exclusion primitive (a Win32 critical section, a
// recursive pthread mutex), kept in opaque storage so callers need no system header.
#include <cstdint>

struct OsCriticalSection {
    alignas(8) unsigned char storage[48];
};

void OsCriticalSectionInit(OsCriticalSection& section);
void OsCriticalSectionDelete(OsCriticalSection& section);
void OsCriticalSectionEnter(OsCriticalSection& section);
bool OsCriticalSectionTryEnter(OsCriticalSection& section);
void OsCriticalSectionLeave(OsCriticalSection& section);
