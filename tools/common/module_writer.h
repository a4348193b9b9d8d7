#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/module_format.h"

// Builds VXmu module images from an in-memory description. The header counts come from the
// description (patternCount = patterns.size(), and so on), so sections and counts always agree.
// The writer checks only that the description is consistent with itself (cell counts, defaults);
// whether the loader accepts the result is the loader's business, so tests can also write odd
// modules on purpose.

// One pattern: rows × channelCount cells, row by row, a row being one cell per channel.
struct ModulePattern {
    uint32_t rows = 0;
    std::vector<PatternCell> cells;

    // A pattern of the given rows with every cell empty.
    static ModulePattern Empty(uint32_t rows, uint32_t channelCount);
    PatternCell& cell(uint32_t row, uint32_t channel, uint32_t channelCount);
};

// One sample: the values of its SampleInfoRecord and its sample block.
struct ModuleSample {
    // Sample info.
    uint8_t defaultVolume = 255;
    uint32_t tuning = 0;  // written as tuning and initialTuning
    int8_t defaultPanning = 0;
    int8_t relativeNote = 0;

    // Sample block. data holds the decoded sample values as they are played (16-bit values
    // little-endian); with deltaCoded the writer stores their differences and the loader undoes
    // them. An empty sample (bits, rate and channels 0, no data) gets an all-zero header.
    uint16_t bits = 8;
    uint32_t rate = 8363;
    uint16_t channels = 1;
    std::vector<uint8_t> data;
    bool signedData = true;
    bool deltaCoded = false;
    bool copyData = false;  // the loaded Sample keeps its own copy instead of using the image
    bool loop = false;
    bool pingPong = false;
    uint32_t loopStart = 0;  // frames
    uint32_t loopEnd = 0;    // frames

    // A sample of signed 8-bit values / signed 16-bit values.
    static ModuleSample Pcm8(const std::vector<int8_t>& values, uint32_t rate);
    static ModuleSample Pcm16(const std::vector<int16_t>& values, uint32_t rate);
    // A sample without data: all-zero header.
    static ModuleSample Empty();
};

struct ModuleContent {
    uint32_t songFlags = 0;
    uint32_t memoryMaskA = 0;
    uint32_t memoryMaskB = 0;
    uint32_t instrumentFlags = 0;
    uint32_t channelCount = 4;
    uint8_t initialGlobalVolume = 255;
    uint8_t initialSpeed = 6;
    uint8_t initialTempo = 125;
    bool packed = true;  // store the patterns as skip-count runs

    std::vector<ModulePattern> patterns;
    std::vector<uint32_t> orders;         // pattern numbers, OrderSkip or OrderEnd
    std::vector<int8_t> channelDefaults;  // initial panning per channel; empty = all centre
    std::vector<Instrument> instruments;
    std::vector<ModuleSample> samples;
};

// An instrument whose every note plays the given sample, with an identity note map and no
// envelopes.
Instrument InstrumentForSample(uint16_t sampleIndex);

// The packed form of pattern data: runs of a skip count and a cell; a gap longer than 255 empty
// cells is bridged by runs whose cell is empty; empty cells after the last stored cell need no run.
std::vector<uint8_t> PackPatternCells(const std::vector<PatternCell>& cells);

// Delta coding of sample values in their own width (8 or 16 bits, little-endian), one running
// difference per channel over whole frames; the inverse of Sample::decodeDelta.
std::vector<uint8_t> DeltaEncode(const std::vector<uint8_t>& data, uint16_t bits,
                                 uint16_t channels);

// Builds the image. Throws std::invalid_argument when the description is inconsistent: a
// pattern whose cells are not rows × channelCount, channel defaults of another count than
// channelCount, more than 65535 instruments, or sample data that is not whole 16-bit values.
std::vector<uint8_t> BuildModuleImage(const ModuleContent& content);
