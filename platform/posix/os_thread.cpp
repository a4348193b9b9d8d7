#include "platform/os_thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

static_assert(sizeof(pthread_t) <= sizeof(OsThreadHandle), "a pthread_t fits a handle");

namespace {

void* ThreadMain(void* arg) {
    auto* start = static_cast<OsThreadStart*>(arg);
    start->entry(start->arg);
    return nullptr;
}

OsThreadHandle ToHandle(pthread_t thread) { return reinterpret_cast<OsThreadHandle>(static_cast<uintptr_t>(thread)); }
pthread_t FromHandle(OsThreadHandle handle) { return static_cast<pthread_t>(reinterpret_cast<uintptr_t>(handle)); }

} // namespace

// The kernel's thread id, asked once per thread: the lock's ownership test runs on every render.
uint32_t OsCurrentThreadId() {
    thread_local const uint32_t id = static_cast<uint32_t>(syscall(SYS_gettid));
    return id;
}

// Tries the highest real-time priority first; without the right to it, a normal thread.
OsThreadHandle OsThreadCreate(OsThreadStart* start) {
    pthread_t thread;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    sched_param param{};
    param.sched_priority = sched_get_priority_max(SCHED_FIFO);
    pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&attributes, SCHED_FIFO);
    pthread_attr_setschedparam(&attributes, &param);
    int error = pthread_create(&thread, &attributes, ThreadMain, start);
    pthread_attr_destroy(&attributes);
    if (error != 0) error = pthread_create(&thread, nullptr, ThreadMain, start);
    if (error != 0) return nullptr;
    return ToHandle(thread);
}

// POSIX has no forcible end: the thread is cancelled at its next cancellation point.
void OsThreadTerminate(OsThreadHandle handle) { pthread_cancel(FromHandle(handle)); }

void OsThreadClose(OsThreadHandle handle) { pthread_detach(FromHandle(handle)); }
