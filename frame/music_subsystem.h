#pragma once
#include "frame/subsystem.h"

// "VXMusic", priority 240: creates and destroys MusicRegistry.
class MusicSubsystem : public Subsystem {
public:
    MusicSubsystem();
    bool init() override;
    bool shutdown() override;
};
