#pragma once
// Periodic jobs driven by the platform's timer service.
#include <atomic>
#include <cstdint>

#include "memory/object.h"
#include "platform/os_timer.h"
#include "platform/recursive_lock.h"

class Timer {
public:
    Timer();
    virtual ~Timer();                       // slot 0: Stop, then delete the lock
    virtual bool Tick(uint32_t tickCount);  // slot 1: false stops the timer; the base returns false

    // Starts ticking at rate Hz; false for a rate not above 0 or a period the service refuses.
    bool Start();
    // Stops the timer and returns only after a tick in progress has finished; clears paused.
    void Stop();
    // Switches a running timer to newRate, keeping tickCount and paused; false when not running.
    bool Restart(float newRate);
    void destroy(uint32_t flags) { DestroyObject(this, flags); }
    static void operator delete(void* block) { MemFree(block); }

    // The period Start asks of the timer service for rate: 1000 / rate rounded half up.
    static uint32_t PeriodMs(float rate);
    // The procedure the timer service calls with the Timer as user value.
    static void Procedure(void* timer);

    float rate = 0;                    // ticks per second
    uint32_t tickCount = 0;            // ticks delivered; passed to Tick before it is incremented
    RecursiveLock lock;                // held while a tick runs
    std::atomic<bool> paused{false};   // ticks are swallowed while true
    std::atomic<bool> running{false};  // a timer has been requested from the service
    uint32_t timerId = 0;              // the service's id; 0 when the request failed

protected:
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

private:
    OsTimerTarget target_;
};

// A Timer that forwards each tick to callback(this timer, user, tickCount).
class CallbackTimer : public Timer {
public:
    using Callback = bool (*)(void* timer, void* user, uint32_t tickCount);
    // True without a callback (ticks for ever), else what the callback returns.
    bool Tick(uint32_t tickCount) override;

    void* user = nullptr;
    Callback callback = nullptr;
};

// Makes timers use service (null restores the platform's); returns the previous one. Affects
// timers started afterwards.
const TimerService* TimerUseService(const TimerService* service);
