#pragma once

#include "audio/sound_system.h"
#include "platform/recursive_lock.h"

// Holds the render lock of a sound system for the life of the guard, so that the player's
// lifecycle operations never overlap a tick. A sound system that renders nothing has no lock, and
// a player made while no sound system existed has none to take.
class SoundSystemLock {
public:
    explicit SoundSystemLock(SoundSystem* soundSystem)
        : lock_(soundSystem != nullptr ? soundSystem->renderLock : nullptr) {
        if (lock_ != nullptr) lock_->Lock();
    }
    ~SoundSystemLock() {
        if (lock_ != nullptr) lock_->Unlock();
    }
    SoundSystemLock(const SoundSystemLock&) = delete;
    SoundSystemLock& operator=(const SoundSystemLock&) = delete;

private:
    RecursiveLock* lock_;
};
