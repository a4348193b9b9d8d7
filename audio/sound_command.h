#pragma once

#include <cstdint>

struct Voice;

// Command types: what a voice or master-value operation becomes in the queue.
enum SoundCommandType : uint32_t {
    SoundCommandStart = 1,  // bind the slot, position from the sample
    SoundCommandStop = 2,   // end and release the voice, free the slot
    SoundCommandPause = 3,
    SoundCommandResume = 4,
    SoundCommandHold = 5,
    SoundCommandUnhold = 6,
    SoundCommandVolume = 7,
    SoundCommandFrequency = 8,
    SoundCommandPan = 9,
    SoundCommandPosition = 10,  // may end or restart playing
    SoundCommandMasterVolume = 11,
    SoundCommandPanSeparation = 12,
    SoundCommandMasterPan = 13,
};

// One command waiting for its output frame.
struct SoundCommand {
    uint32_t sequence;  // enqueuedSequence after it was incremented for this command
    uint32_t type;      // SoundCommandType
    uint32_t delay;     // output frames to let pass once at the head of the queue
    Voice* voice;       // null for the master-value commands
    uint32_t argument;  // frame or frequency; volume, pan and master values use the low byte
};
