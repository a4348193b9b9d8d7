#pragma once

#include <cstdint>

// A rate callback: called with its key, user pointer and tick index; false removes it.
using RateFunction = bool (*)(void* key, void* user, uint32_t tickIndex);

// Rate-callback states.
constexpr uint8_t RateCallbackWaiting = 0;  // waits for the commands issued before it
constexpr uint8_t RateCallbackRunning = 1;
// Removed by its own or another callback while the callbacks fire; taken out of the array by the
// firing loop, so that the loop's indices stay valid.
constexpr uint8_t RateCallbackRemoved = 2;

// One registered rate callback of a software sound system.
struct RateCallback {
    void* key;           // identifies the callback; only compared
    float rate;          // requested rate in Hz
    uint32_t period;     // output frames between firings
    uint32_t tickIndex;  // passed to the function, incremented after each firing that returns true
    uint8_t paused;      // 1: neither fires nor counts down
    void* user;
    RateFunction function;
    uint8_t state;           // RateCallbackWaiting, RateCallbackRunning or RateCallbackRemoved
    uint32_t startSequence;  // enqueuedSequence at registration
    uint32_t countdown;      // output frames until the next firing; 0 fires at the next check
};
