#pragma once
// Operating-system threads.
#include <cstdint>

// Non-zero id of the calling thread.
uint32_t OsCurrentThreadId();

using OsThreadHandle = void*;

// What a new thread runs: entry(arg). The caller keeps the record alive while the thread starts.
struct OsThreadStart {
    void (*entry)(void* arg);
    void* arg;
};

// Starts a thread at the highest priority the platform allows; null when it cannot be created.
OsThreadHandle OsThreadCreate(OsThreadStart* start);
// Forcibly ends a thread (on POSIX: cancels it at its next cancellation point).
void OsThreadTerminate(OsThreadHandle handle);
// Releases the handle; the thread itself is not affected.
void OsThreadClose(OsThreadHandle handle);
