/*
 * Backs OsCriticalSection with a Windows critical section built in place inside the struct's raw
 * storage, which each call casts back to the section. Init must come before any other call, and
 * Delete ends its use.
 */
#include "platform/os_critical_section.h"

#include <windows.h>

// These stop the build if the storage is too small or too loosely aligned for the section.
static_assert(sizeof(CRITICAL_SECTION) <= sizeof(OsCriticalSection::storage),
              "section fits the storage");
static_assert(alignof(CRITICAL_SECTION) <= alignof(OsCriticalSection),
              "section alignment fits the storage");

namespace {
CRITICAL_SECTION* Section(OsCriticalSection& section) {
    return reinterpret_cast<CRITICAL_SECTION*>(section.storage);
}
}  // namespace

// Spin count 1024; the high bit allocates the wait event at once.
void OsCriticalSectionInit(OsCriticalSection& section) {
    InitializeCriticalSectionAndSpinCount(Section(section), 0x80000400);
}

void OsCriticalSectionDelete(OsCriticalSection& section) {
    DeleteCriticalSection(Section(section));
}

void OsCriticalSectionEnter(OsCriticalSection& section) {
    EnterCriticalSection(Section(section));
}

// Returns false at once, without waiting, when another thread holds the section.
bool OsCriticalSectionTryEnter(OsCriticalSection& section) {
    return TryEnterCriticalSection(Section(section)) != 0;
}

void OsCriticalSectionLeave(OsCriticalSection& section) {
    LeaveCriticalSection(Section(section));
}
