#pragma once

#include <cstdint>

class SoundSystem;
struct SampleEntry;

// Voice flags.
constexpr uint32_t VoiceAllocated = 0x1;
constexpr uint32_t VoicePlaying = 0x2;
constexpr uint32_t VoicePaused = 0x4;
constexpr uint32_t VoiceHeld = 0x8;
constexpr uint32_t VoiceAutoRelease = 0x10;  // release itself when its playing ends

// One sound being played, as its caller sees it: the values change at once when an operation is
// called. A pool record; zero-filled memory is a voice that was never used.
struct Voice {
    SoundSystem* owner = nullptr;
    SampleEntry* sample = nullptr;
    uint32_t flags = 0;
    uint8_t volume = 0;      // 0..255
    int8_t pan = 0;          // -127 left .. 127 right
    uint32_t frequency = 0;  // Hz, not clamped
};
