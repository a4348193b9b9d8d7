/*
 * Signal sets a flag and wakes one waiter; wait consumes the flag.
 */
#include "platform/auto_reset_event.h"

void AutoResetEvent::signal() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        signalled_ = true;
    }
    condition_.notify_one();
}

void AutoResetEvent::wait() {
    std::unique_lock<std::mutex> hold(mutex_);
    condition_.wait(hold, [this] { return signalled_; });
    // Cleared here, so each signal releases only one wait.
    signalled_ = false;
}
