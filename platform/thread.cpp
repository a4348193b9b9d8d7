#include "platform/thread.h"

Thread::Thread() : start_{&Thread::Entry, this} {}

Thread::~Thread() {
    Release();
}

uint32_t Thread::Run(uint32_t) {
    return 0;
}

bool Thread::Start() {
    Release();  // only the latest thread's handle is kept
    parameter = 0;
    // Marked running before the thread exists: a Run that returns at once must leave it false.
    running.store(true);
    handle = OsThreadCreate(&start_);
    if (handle == nullptr) {
        running.store(false);
        return false;
    }
    return true;
}

// Returns once the thread has ended, its handle released with it.
void Thread::Terminate() {
    if (running.load() && handle != nullptr) {
        OsThreadTerminate(handle);
        handle = nullptr;
    }
}

void Thread::Release() {
    Terminate();
    if (handle != nullptr) OsThreadClose(handle);
    handle = nullptr;
}

void Thread::Entry(void* arg) {
    auto* thread = static_cast<Thread*>(arg);
    thread->result = thread->Run(thread->parameter);
    thread->running.store(false);
}
