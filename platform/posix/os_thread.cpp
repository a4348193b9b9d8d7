#include "platform/os_thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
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

OsThreadHandle ToHandle(pthread_t thread) {
    return reinterpret_cast<OsThreadHandle>(static_cast<uintptr_t>(thread));
}
pthread_t FromHandle(OsThreadHandle handle) {
    return static_cast<pthread_t>(reinterpret_cast<uintptr_t>(handle));
}

// The real-time priority asked for: above every normal thread, well below the kernel's interrupt
// threads (50) and the top of the range.
constexpr int RealtimePriority = 10;

// The real-time priority the process may use: RealtimePriority, lowered to the soft RLIMIT_RTPRIO
// of a process without the privilege to exceed it. Privileged processes are not limited by it.
int AllowedRealtimePriority() {
    rlimit limit{};
    if (getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < static_cast<rlim_t>(RealtimePriority) && limit.rlim_cur > 0)
        return static_cast<int>(limit.rlim_cur);
    return RealtimePriority;
}

}  // namespace

// The kernel's thread id, asked once per thread: the lock's ownership test runs on every render.
uint32_t OsCurrentThreadId() {
    thread_local const uint32_t id = static_cast<uint32_t>(syscall(SYS_gettid));
    return id;
}

// Tries a modest real-time priority first; without the right to one, a normal thread.
OsThreadHandle OsThreadCreate(OsThreadStart* start) {
    pthread_t thread;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    sched_param param{};
    param.sched_priority = AllowedRealtimePriority();
    pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&attributes, SCHED_FIFO);
    pthread_attr_setschedparam(&attributes, &param);
    int error = pthread_create(&thread, &attributes, ThreadMain, start);
    pthread_attr_destroy(&attributes);
    if (error != 0) error = pthread_create(&thread, nullptr, ThreadMain, start);
    if (error != 0) return nullptr;
    return ToHandle(thread);
}

// POSIX has no forcible end: the thread is cancelled at its next cancellation point, and the join
// waits for that, so nothing the thread touches is freed while it still runs.
void OsThreadTerminate(OsThreadHandle handle) {
    pthread_t thread = FromHandle(handle);
    pthread_cancel(thread);
    pthread_join(thread, nullptr);
}

void OsThreadClose(OsThreadHandle handle) {
    pthread_detach(FromHandle(handle));
}
