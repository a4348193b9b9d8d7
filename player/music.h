#pragma once

#include <cstdint>

#include "memory/allocator.h"

class SoundSystem;

// A playable piece: it can be played, paused, resumed, stopped, given a volume and asked for its
// name. Every Music registers itself in MusicRegistry while it exists.
class Music {
public:
    Music();
    // On the given sound system instead of the current one (for programs that play several songs,
    // each on a sound system of its own).
    explicit Music(SoundSystem* system);

    // Virtual operations, in slot order.
    virtual void destroy(uint32_t flags);  // runs the destructor; bit 0 also frees the memory
    virtual void play();
    virtual void pause();
    virtual void resume();
    virtual void stop();
    virtual void setVolume(uint8_t volume);
    // Copies at most maxChars characters of the name and a terminating zero (maxChars + 1
    // bytes); maxChars 0 writes nothing.
    virtual void getName(char* buffer, uint32_t maxChars);

    virtual ~Music();  // removes the object from MusicRegistry
    // The deleting destructor frees through MemFree, where every Music's block comes from.
    static void operator delete(void* block) { MemFree(block); }

    SoundSystem* soundSystem;  // the current (or given) sound system at construction; never changed
    uint8_t musicVolume;       // set by setVolume; 255 at construction

    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;
};
