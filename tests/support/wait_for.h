#pragma once
// Polls a condition that another thread makes true; gives up after a generous limit so that a
// broken build fails instead of hanging.
#include <chrono>
#include <thread>

template <class Condition>
bool WaitFor(Condition condition) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
