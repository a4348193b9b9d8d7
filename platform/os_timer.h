#pragma once
// The periodic timer service: procedure(user) every period on a thread of the service; after a
// kill returns no new call starts, and a call in progress has finished unless the kill was made
// from inside that call.
#include <cstdint>

struct OsTimerTarget {
    void (*procedure)(void* user);
    void* user;
};

struct TimerService {
    // Starts a periodic timer; returns its id, or 0 when refused (period 0 included). The caller
    // keeps target alive until the kill.
    uint32_t (*setPeriodic)(uint32_t periodMs, OsTimerTarget* target);
    // Stops a timer; an id of 0 or an unknown id is ignored.
    void (*kill)(uint32_t timerId);
};

// The platform's timer service.
const TimerService& OsTimerService();
// Raises the system timer resolution to the finest period offered (nothing where there is none).
void OsRaiseTimerResolution();
