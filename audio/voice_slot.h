#pragma once

#include <cstdint>

#include "audio/frame_position.h"

struct Voice;

// Slot state bits; a slot is rendered only while its state is 0.
constexpr uint8_t SlotPaused = 0x1;
constexpr uint8_t SlotHeld = 0x2;

// What the render loop needs of one voice; changed only when commands execute, at their frame.
// Positions and loop bounds are unsigned 20.12 frames (frame_position.h), the step is signed.
// Zero-filled memory is a free slot.
struct VoiceSlot {
    Voice* voice = nullptr;  // bound voice; null when free
    uint8_t state = 0;
    uint8_t volume = 0;      // volume applied by the volume command
    int8_t pan = 0;          // pan applied by the pan command
    uint32_t frequency = 0;  // Hz applied by the frequency command
    uint32_t position = 0;
    int32_t step = 0;  // negative while a ping-pong loop runs backward
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;  // never beyond end
    uint32_t loopLength = 0;
    uint32_t end = 0;             // frame count of the sample (at most FramePositionMaxFrames)
    uint8_t effectiveVolume = 0;  // volume after the master volume
    int8_t effectivePan = 0;      // pan after separation and master pan
    uint8_t leftGain = 0;         // gain of the left (or only) output channel, 0..255
    uint8_t rightGain = 0;        // gain of the right output channel, 0..255
};
