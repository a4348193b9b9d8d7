#pragma once
// Writes small Impulse Tracker files for tests and fuzz seeds: the header, orders, instruments
// with their keyboards and envelopes, samples plain or compressed, and packed patterns.
#include <cstdint>
#include <vector>

struct ItCellPlan {
    uint8_t row = 0, channel = 0;  // channel 0..63
    int note = -1;                 // -1 none, else the IT byte (0..119, 254 cut, 255 off)
    int instrument = -1, volume = -1, effect = -1, param = 0;
};

struct ItPatternPlan {
    uint16_t rows = 64;
    std::vector<ItCellPlan> cells;  // in row order
    std::vector<uint8_t> packed;    // when not empty, written as the pattern's data instead
};

struct ItEnvelopePlan {
    uint8_t flags = 0;  // 1 on, 2 loop, 4 sustain loop, 0x80 filter (pitch envelope)
    uint8_t loopStart = 0, loopEnd = 0, sustainStart = 0, sustainEnd = 0;
    std::vector<std::pair<int8_t, uint16_t>> nodes;  // value, tick
};

struct ItSamplePlan {
    std::vector<int16_t> frames;  // for 8-bit samples -128..127; stereo: left then right
    bool sixteenBit = false, stereo = false, compressed = false, it215 = false;
    bool isSigned = true;
    uint8_t loopFlags = 0;  // 0x10 loop, 0x20 sustain loop, 0x40 ping-pong, 0x80 sustain ping-pong
    uint32_t loopStart = 0, loopEnd = 0, sustainStart = 0, sustainEnd = 0;
    uint32_t rate = 8363;
    uint8_t volume = 64, globalVolume = 64, panning = 32;  // panning | 0x80 to use it
};

struct ItInstrumentPlan {
    uint8_t newNoteAction = 0, duplicateCheck = 0, duplicateAction = 0;
    uint16_t fadeOut = 0;
    uint8_t globalVolume = 128, panning = 0x80 | 32;  // bit 7 set: not used
    uint8_t volumeSwing = 0, panSwing = 0, filterCutoff = 0, filterResonance = 0;
    uint8_t keyboard[120][2] = {};  // note, sample (1-based, 0 none) per IT note
    ItEnvelopePlan volumeEnvelope, panEnvelope, pitchEnvelope;
    // Every note plays itself on `sample`.
    void mapAll(uint8_t sample);
};

struct ItSongPlan {
    uint16_t flags = 0x09;  // stereo, linear slides
    uint16_t compatibleWith = 0x214;
    uint8_t globalVolume = 128, mixVolume = 48, speed = 6, tempo = 125;
    uint8_t channelPanning[64], channelVolume[64];
    std::vector<uint8_t> orders = {0, 255};
    std::vector<ItPatternPlan> patterns;
    std::vector<ItInstrumentPlan> instruments;
    std::vector<ItSamplePlan> samples;
    ItSongPlan();
};

std::vector<uint8_t> WriteIt(const ItSongPlan& song);

// Compressed data of one channel as IT writes it at the widest bit width, block by block.
std::vector<uint8_t> CompressItChannel(const std::vector<int16_t>& values, bool sixteenBit,
                                       bool it215);
