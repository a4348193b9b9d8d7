#include "platform/os_timer.h"

#include <pthread.h>
#include <time.h>

// Periodic timers on threads of our own, one per timer, with the guarantees of a synchronous kill:
// a kill from another thread returns after the timer thread has ended, so no call is in progress
// and none follows; a kill from inside the timer's own call stops it once that call returns.
namespace {

enum class SlotState { Free, Running, Stopping };

struct TimerSlot {
    SlotState state;
    bool stop;
    bool detached;
    uint32_t periodMs;
    OsTimerTarget* target;
    pthread_t thread;
    pthread_cond_t wake;
};

constexpr uint32_t SlotCount = 64;
constexpr uint32_t LongestPeriodMs = 1000000;

pthread_mutex_t tableMutex = PTHREAD_MUTEX_INITIALIZER;
pthread_once_t tableOnce = PTHREAD_ONCE_INIT;
TimerSlot slots[SlotCount];

void InitTable() {
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    for (TimerSlot& slot : slots) {
        slot.state = SlotState::Free;
        pthread_cond_init(&slot.wake, &attributes);
    }
    pthread_condattr_destroy(&attributes);
}

timespec Now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

bool Before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

timespec Add(timespec t, uint32_t ms) {
    t.tv_sec += ms / 1000;
    t.tv_nsec += long(ms % 1000) * 1000000;
    if (t.tv_nsec >= 1000000000) {
        t.tv_sec++;
        t.tv_nsec -= 1000000000;
    }
    return t;
}

void* TimerThread(void* arg) {
    auto* slot = static_cast<TimerSlot*>(arg);
    pthread_mutex_lock(&tableMutex);
    timespec due = Add(Now(), slot->periodMs);
    while (!slot->stop) {
        if (Before(Now(), due)) {
            pthread_cond_timedwait(&slot->wake, &tableMutex, &due);
            continue;
        }
        due = Add(due, slot->periodMs);
        if (Before(due, Now()))
            due = Add(Now(), slot->periodMs);  // late: no burst of missed periods
        OsTimerTarget* target = slot->target;
        pthread_mutex_unlock(&tableMutex);
        target->procedure(target->user);
        pthread_mutex_lock(&tableMutex);
    }
    if (slot->detached) slot->state = SlotState::Free;  // killed from its own call: nobody joins
    pthread_mutex_unlock(&tableMutex);
    return nullptr;
}

uint32_t SetPeriodic(uint32_t periodMs, OsTimerTarget* target) {
    if (periodMs == 0 || periodMs > LongestPeriodMs || target == nullptr) return 0;
    pthread_once(&tableOnce, InitTable);
    pthread_mutex_lock(&tableMutex);
    uint32_t index = 0;
    while (index < SlotCount && slots[index].state != SlotState::Free) index++;
    if (index == SlotCount) {
        pthread_mutex_unlock(&tableMutex);
        return 0;
    }
    TimerSlot& slot = slots[index];
    slot.state = SlotState::Running;
    slot.stop = false;
    slot.detached = false;
    slot.periodMs = periodMs;
    slot.target = target;
    if (pthread_create(&slot.thread, nullptr, TimerThread, &slot) != 0) {
        slot.state = SlotState::Free;
        pthread_mutex_unlock(&tableMutex);
        return 0;
    }
    pthread_mutex_unlock(&tableMutex);
    return index + 1;
}

void Kill(uint32_t timerId) {
    if (timerId == 0 || timerId > SlotCount) return;
    pthread_once(&tableOnce, InitTable);
    pthread_mutex_lock(&tableMutex);
    TimerSlot& slot = slots[timerId - 1];
    if (slot.state != SlotState::Running) {
        pthread_mutex_unlock(&tableMutex);
        return;
    }
    slot.state = SlotState::Stopping;
    slot.stop = true;
    pthread_cond_signal(&slot.wake);
    if (pthread_equal(slot.thread, pthread_self())) {
        slot.detached = true;
        pthread_detach(slot.thread);
        pthread_mutex_unlock(&tableMutex);
        return;
    }
    pthread_t thread = slot.thread;
    pthread_mutex_unlock(&tableMutex);
    pthread_join(thread, nullptr);
    pthread_mutex_lock(&tableMutex);
    slot.state = SlotState::Free;
    pthread_mutex_unlock(&tableMutex);
}

const TimerService threadTimerService = {SetPeriodic, Kill};

}  // namespace

const TimerService& OsTimerService() {
    return threadTimerService;
}

// Linux timers are as fine as the scheduler allows; there is no resolution to raise.
void OsRaiseTimerResolution() {}
