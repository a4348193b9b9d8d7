#pragma once
// An auto-reset event for devices without one of the platform's: signal wakes one wait (or the
// next one), which resets it.
#include <condition_variable>
#include <mutex>

class AutoResetEvent {
public:
    void signal();
    void wait();

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool signalled_ = false;
};
