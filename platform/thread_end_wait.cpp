#include "platform/thread_end_wait.h"

#include "platform/clock.h"
#include "platform/os_sleep.h"
#include "platform/thread.h"

namespace {
// Granularity of the wait: the thread's running flag is looked at about once per millisecond.
constexpr uint32_t PollMs = 1;
}  // namespace

// Bounded by the clock: a sleep may take far longer than asked (about 15 ms on Windows without a
// raised timer resolution), so counting sleeps would stretch the wait many times over.
ThreadEndWait WaitForThreadEnd(Thread& thread, uint32_t ms) {
    if (thread.handle == nullptr) return ThreadEndWait::Failed;
    const uint32_t start = ClockMilliseconds();
    for (;;) {
        if (!thread.running) return ThreadEndWait::Ended;
        if (ClockMilliseconds() - start >= ms) return ThreadEndWait::TimedOut;
        OsSleep(PollMs);
    }
}
