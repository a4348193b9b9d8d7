#pragma once

#include "audio/software_sound_system.h"

// Holds the lock of a software sound system for the life of the guard, so that the player's
// lifecycle operations never overlap a tick. Other sound systems have no lock to take.
class SoundSystemLock {
public:
    explicit SoundSystemLock(SoundSystem* soundSystem)
        : system_(dynamic_cast<SoftwareSoundSystem*>(soundSystem)) {
        if (system_ != nullptr) system_->lock.Lock(true);
    }
    ~SoundSystemLock() {
        if (system_ != nullptr) system_->lock.Unlock();
    }
    SoundSystemLock(const SoundSystemLock&) = delete;
    SoundSystemLock& operator=(const SoundSystemLock&) = delete;

private:
    SoftwareSoundSystem* system_;
};
