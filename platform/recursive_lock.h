#pragma once
// A critical section that records its holder and depth: the same thread may take it again, and only
// the holder can release it.
#include <atomic>
#include <cstdint>

#include "platform/os_critical_section.h"

class RecursiveLock {
public:
    // owner 0, count 0, the critical section created.
    void Init();
    // Deletes the critical section; the lock must be free.
    void Destroy();
    // wait true blocks until the lock is taken; wait false tries once.
    bool Lock(bool wait);
    // Lock(true), without an argument to pass at every call.
    void Lock();
    // Releases one level; ignored unless the calling thread holds the lock.
    void Unlock();
    // Whether the calling thread holds the lock.
    bool HeldByCurrentThread() const;

    std::atomic<uint32_t> owner;  // thread id of the holder; 0 when free
    std::atomic<uint32_t> count;  // depth of the holder
    OsCriticalSection section;
};
