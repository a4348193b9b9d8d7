#include "platform/thread_end_wait.h"

#include "platform/os_sleep.h"
#include "platform/thread.h"

namespace {
// Granularity of the wait: the thread's running flag is looked at once per millisecond.
constexpr uint32_t PollMs = 1;
}  // namespace

// Counts its own sleeps, each at least PollMs long, so the bound holds whatever the clock does.
ThreadEndWait WaitForThreadEnd(Thread& thread, uint32_t ms) {
    if (thread.handle == nullptr) return ThreadEndWait::Failed;
    for (uint32_t waited = 0;; waited += PollMs) {
        if (!thread.running) return ThreadEndWait::Ended;
        if (waited >= ms) return ThreadEndWait::TimedOut;
        OsSleep(PollMs);
    }
}
