/*
 * Sleeps the calling thread for ms, or for ever with OsSleepForever.
 */
#include "platform/os_sleep.h"

#include <windows.h>

void OsSleep(uint32_t ms) {
    if (ms == OsSleepForever) {
        for (;;) Sleep(INFINITE);
    }
    Sleep(ms);
}
