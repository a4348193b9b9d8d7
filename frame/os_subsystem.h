#pragma once
#include "frame/subsystem.h"

// "VXOS", priority 1: raises the timer resolution and starts the clock.
class OsSubsystem : public Subsystem {
public:
    OsSubsystem();
    bool init() override;
    bool shutdown() override;
};
