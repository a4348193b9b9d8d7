#include "platform/timer.h"

namespace {
const TimerService* installedService = nullptr;

const TimerService& Service() {
    return installedService != nullptr ? *installedService : OsTimerService();
}
}  // namespace

const TimerService* TimerUseService(const TimerService* service) {
    const TimerService* previous = &Service();
    installedService = service;
    return previous;
}

Timer::Timer() : target_{&Timer::Procedure, this} {
    lock.Init();
}

Timer::~Timer() {
    Stop();
    // A tick that stopped its own timer may still be finishing on the timer thread: wait for it
    // to leave the lock before the lock goes away.
    lock.Lock();
    lock.Unlock();
    lock.Destroy();
}

bool Timer::Tick(uint32_t) {
    return false;
}

uint32_t Timer::PeriodMs(float rate) {
    float period = static_cast<float>(1000.0 / rate);
    return static_cast<uint32_t>(period + 0.5);
}

bool Timer::Start() {
    if (!(rate > 0)) return false;
    timerId = Service().setPeriodic(PeriodMs(rate), &target_);
    running.store(true);
    return timerId != 0;
}

void Timer::Stop() {
    if (!running.load()) return;
    Service().kill(timerId);
    running.store(false);
    paused.store(false);
    // Returns only after a tick in progress on the timer thread has finished.
    lock.Lock();
    lock.Unlock();
}

bool Timer::Restart(float newRate) {
    if (!running.load()) return false;
    Service().kill(timerId);
    rate = newRate;
    running.store(false);
    return Start();
}

void Timer::Procedure(void* user) {
    auto* timer = static_cast<Timer*>(user);
    if (!timer->lock.Lock(false))
        return;  // a tick still runs or the lock is held: skip this period
    if (!timer->paused.load()) {
        bool ok = timer->Tick(timer->tickCount);
        timer->tickCount++;
        if (!ok) timer->Stop();
    }
    timer->lock.Unlock();
}

bool CallbackTimer::Tick(uint32_t count) {
    if (callback == nullptr) return true;
    return callback(this, user, count);
}
