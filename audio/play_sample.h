#pragma once

#include <cstdint>

class SoundSystem;
struct SampleEntry;
struct Voice;

// Takes the first free voice of soundSystem's pool and starts entry on it: frequency 0 means the
// sample's rate, pan -128 the default (centre for mono, left otherwise), startFrame is kept inside
// the sample, startPaused 1 starts it paused, autoRelease 1 frees the voice when its playing ends.
// Null when the pool is full or the sample has no frames to play. Takes no lock: a caller on
// another thread than the render loop's holds the sound system's lock around it.
Voice* playSample(SampleEntry* entry, SoundSystem* soundSystem, uint32_t frequency, uint8_t volume,
                  int8_t pan, uint32_t startFrame, uint8_t startPaused, uint8_t autoRelease);
