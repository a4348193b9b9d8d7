#pragma once

#include <cstdint>

#include "player/envelope_state.h"

struct PatternCell;
struct Voice;

// The state of one module channel. A plain record: ResetSong zero-fills the whole channel array.
// The fields memoryN hold the last non-zero parameter (or the value derived from it) of command N
// for the parameter-memory rule; the effect handlers own them.
struct ChannelState {
    uint16_t instrument;  // 1-based; 0 = none
    uint8_t volume;       // channel volume 0..255
    uint32_t note;        // 1-based note of the current note; 0 = none
    uint16_t period;      // slides change it, vibrato and arpeggio do not
    uint32_t frequency;   // last frequency in Hz computed for the voice
    int8_t panning;       // -127..127, 0 = centre
    uint8_t keyOn;        // 1 from envelope start until key-off
    uint16_t fadeVolume;  // 0x8000 at envelope start, lowered after key-off
    EnvelopeState volumeEnvelope;
    EnvelopeState panningEnvelope;
    uint8_t envelopeVolume;  // last volume envelope value; 255 when the envelope is off
    int8_t envelopePanning;  // last panning envelope value; 0 when the envelope is off

    uint8_t arpeggioActive;
    uint8_t arpeggioStep;  // 0, 1, 2 in turn
    uint8_t arpeggioFirst;
    uint8_t arpeggioSecond;
    uint32_t arpeggioBaseNote;
    uint8_t memory1;

    uint8_t slideUpActive;
    uint16_t slideUpAmount;
    uint16_t memory2;
    uint8_t slideDownActive;
    uint16_t slideDownAmount;
    uint16_t memory3;

    uint8_t portamentoActive;
    uint16_t portamentoSpeed;
    uint16_t portamentoTarget;    // 0 = none
    uint8_t portamentoDirection;  // 0xFF: the period falls toward the target; 1: it rises
    uint16_t memory4;
    uint16_t memory5;
    uint16_t memory6;
    uint8_t memory7;
    uint8_t memory8;

    uint8_t volumeUpActive;
    uint8_t volumeUpAmount;  // applied times 4
    uint8_t memory10;
    uint8_t volumeDownActive;
    uint8_t volumeDownAmount;
    uint8_t memory11;
    uint8_t memory12;
    uint8_t memory13;

    uint8_t vibratoActive;
    uint8_t vibratoPosition;  // 0..63
    uint8_t vibratoDepth;
    uint8_t vibratoSpeed;
    uint8_t vibratoWaveform;  // 0..7
    uint8_t memory15;
    uint8_t memory16;

    uint8_t tremoloActive;
    uint8_t tremoloPosition;  // 0..63
    uint8_t tremoloDepth;
    uint8_t tremoloSpeed;
    uint8_t tremoloWaveform;  // 0..7
    uint8_t memory18;
    int32_t tremoloOffset;  // added to the volume byte by SetChannelVolume

    const PatternCell* loopRowStart;  // first cell of the pattern-loop start row; null = none
    uint8_t loopRow;
    uint8_t loopCount;
    uint8_t loopDone;
    uint16_t memory24;  // stored as the offset

    uint8_t glissando;

    uint8_t delayActive;
    uint8_t delayNote;
    uint16_t delayInstrument;
    uint8_t delayVolume;
    uint8_t delayTick;
    uint8_t delayHasInstrument;
    uint8_t memory33;

    uint8_t retriggerInterval;  // 0 = off
    uint8_t retriggerVolumeChange;
    uint8_t memory31;  // shared by commands 31 and 102

    uint8_t tremorActive;
    uint8_t tremorVolume;  // volume saved when the tremor started
    uint8_t tremorCounter;
    uint8_t tremorOn;
    uint8_t tremorOff;
    uint8_t memory35;

    uint8_t cutTick;  // 0 = none
    uint8_t memory32;
    uint8_t memory34;

    uint8_t panLeftAmount;
    uint8_t panLeftActive;
    uint8_t memory39;
    uint8_t panRightAmount;
    uint8_t panRightActive;
    uint8_t memory40;

    uint8_t globalUpAmount;
    uint8_t globalUpActive;
    uint8_t memoryGlobalUp;
    uint8_t globalDownAmount;
    uint8_t globalDownActive;
    uint8_t memoryGlobalDown;

    uint8_t memory96;
    uint8_t memory97;
    uint8_t memory98;
    uint8_t memory99;
    uint8_t memory100;
    uint8_t memory101;
    uint8_t memory107;
    uint8_t memory108;
    uint8_t memory103;
    uint8_t memory105;

    Voice* voice;  // voice of the current note; null = none
};
