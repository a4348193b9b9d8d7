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

// Starts a thread at a raised priority: time-critical within the process's normal class on Windows,
// a modest real-time priority where the process may have one on POSIX (a normal thread where it
// may not); null when it cannot be created.
OsThreadHandle OsThreadCreate(OsThreadStart* start);
// Forcibly ends a thread and returns once it has ended (on POSIX: cancels it and waits until it
// reaches a cancellation point); the handle is released with it.
void OsThreadTerminate(OsThreadHandle handle);
// Releases the handle; the thread itself is not affected.
void OsThreadClose(OsThreadHandle handle);
