#pragma once
// A worker thread whose body is the virtual Run; every thread it starts runs at a raised priority
// (OsThreadCreate).
#include <atomic>
#include <cstdint>

#include "memory/object.h"
#include "platform/os_thread.h"

class Thread {
public:
    virtual ~Thread();                         // slot 0: Terminate, then close the handle
    virtual uint32_t Run(uint32_t parameter);  // slot 1: the thread body; the base returns 0

    // Starts a new thread that calls Run (terminating one that is still marked running first).
    bool Start();
    // Forcibly ends the thread if it is marked running and returns once it has ended (the handle
    // is released and cleared); running is not changed.
    void Terminate();
    void destroy(uint32_t flags) { DestroyObject(this, flags); }
    static void operator delete(void* block) { MemFree(block); }

    std::atomic<bool> running{false};  // from a successful start until Run returns
    uint32_t result = 0;               // what Run returned
    uint32_t parameter = 0;            // argument passed to Run
    OsThreadHandle handle = nullptr;   // the latest thread; null before the first start

protected:
    Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

private:
    // Terminate, then close the handle (of a thread that ended by itself too) and clear it.
    void Release();
    static void Entry(void* thread);
    OsThreadStart start_;
};
