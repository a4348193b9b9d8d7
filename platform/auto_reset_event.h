#pragma once
// An auto-reset event made of the C++ library's mutex and condition variable, for output devices
// whose platform has no event of its own to wait on: signal wakes one wait (or the next one),
// which resets it.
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
