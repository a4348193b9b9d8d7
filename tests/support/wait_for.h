#pragma once
// Polls a condition that another thread makes true; gives up after a generous limit so that a
// broken build fails instead of hanging (or after the given time).
#include <chrono>
#include <thread>

template <class Condition, class Duration>
bool WaitFor(Condition condition, Duration duration) {
    auto limit = std::chrono::steady_clock::now() + duration;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

template <class Condition>
bool WaitFor(Condition condition) {
    return WaitFor(condition, std::chrono::seconds(20));
}
