/*
 * Sleeps with nanosleep, or forever with pause.
 */
#include "platform/os_sleep.h"

#include <time.h>
#include <unistd.h>

void OsSleep(uint32_t ms) {
    if (ms == OsSleepForever) {
        for (;;) pause();
    }
    timespec delay{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
    // An interrupted nanosleep leaves the remainder in delay, so waiting resumes.
    while (nanosleep(&delay, &delay) != 0) {
    }
}
