/*
 * Supplies the multimedia timer as the TimerService. SetPeriodic starts a periodic event whose
 * callback hands the target's user value to its procedure, and Kill ends it.
 */
#include "platform/os_timer.h"

#include <windows.h>
#include <mmsystem.h>

namespace {
void CALLBACK TimerProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* target = reinterpret_cast<OsTimerTarget*>(user);
    target->procedure(target->user);
}

uint32_t SetPeriodic(uint32_t periodMs, OsTimerTarget* target) {
    // Resolution 0 asks for the finest accuracy. TIME_KILL_SYNCHRONOUS keeps callbacks from
    // occurring after Kill, and the call returns 0 on failure.
    return timeSetEvent(periodMs, 0, TimerProc, reinterpret_cast<DWORD_PTR>(target),
                        TIME_PERIODIC | TIME_KILL_SYNCHRONOUS);
}

void Kill(uint32_t timerId) {
    timeKillEvent(timerId);
}

const TimerService multimediaTimerService = {SetPeriodic, Kill};
}  // namespace

const TimerService& OsTimerService() {
    return multimediaTimerService;
}

void OsRaiseTimerResolution() {
    TIMECAPS caps;
    ZeroMemory(&caps, sizeof caps);
    if (timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR) timeBeginPeriod(caps.wPeriodMin);
}
