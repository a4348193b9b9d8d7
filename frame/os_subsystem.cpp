/*
 * Raises timer resolution, then starts the clock; shutdown does nothing yet returns true.
 */
#include "frame/os_subsystem.h"

#include "platform/clock.h"
#include "platform/os_timer.h"

OsSubsystem::OsSubsystem() : Subsystem("VXOS", 1) {}

bool OsSubsystem::init() {
    OsRaiseTimerResolution();
    ClockInit();
    return true;
}

bool OsSubsystem::shutdown() {
    return true;
}
