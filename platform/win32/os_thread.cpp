/*
 * Wraps Windows threads. Each new thread runs ThreadMain, which calls the start record's entry
 * with its arg. OsThreadClose or OsThreadTerminate later releases the handle.
 */
#include "platform/os_thread.h"

#include <windows.h>

namespace {
DWORD WINAPI ThreadMain(LPVOID arg) {
    // The record is read on the new thread, so the caller must keep it alive until entry has been
    // called.
    auto* start = static_cast<OsThreadStart*>(arg);
    start->entry(start->arg);
    return 0;
}
}  // namespace

uint32_t OsCurrentThreadId() {
    return GetCurrentThreadId();
}

OsThreadHandle OsThreadCreate(OsThreadStart* start) {
    HANDLE thread = CreateThread(nullptr, 0, ThreadMain, start, 0, nullptr);
    if (thread == nullptr) return nullptr;
    // A refused priority change is ignored.
    SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
    return thread;
}

// TerminateThread only starts the end; the wait makes it certain.
void OsThreadTerminate(OsThreadHandle handle) {
    TerminateThread(handle, 0);
    WaitForSingleObject(handle, INFINITE);
    CloseHandle(handle);
}

void OsThreadClose(OsThreadHandle handle) {
    CloseHandle(handle);
}
