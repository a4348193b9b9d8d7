#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/song/sample_recipe.h"
#include "tools/song/source_error.h"

// A song source as parsed from its text, before compilation into a module image.

struct SourceCell {
    uint8_t note = 0;  // 0 none, 1..119, 255 note off
    uint8_t instrument = 0;
    uint8_t volume = 0;
    bool hasVolume = false;
    uint8_t effect1 = 0;
    uint8_t param1 = 0;
    uint8_t effect2 = 0;
    uint8_t param2 = 0;
};

// One channel's column of rows; rows not listed are empty.
struct Track {
    std::string name;
    SourceLocation location;
    std::map<int, SourceCell> rows;
    std::map<int, SourceLocation> rowLocations;
};

struct ChannelTrack {
    std::string track;
    int transpose = 0;
    SourceLocation location;
};

struct PatternSource {
    std::string name;
    SourceLocation location;
    int rows = 64;
    std::map<int, ChannelTrack> channels;  // 0-based channel -> track
};

struct EnvelopeSource {
    std::vector<std::pair<int, int>> points;  // tick, value
    int sustainPoint = -1;
    int loopStart = -1;
    int loopEnd = -1;
};

struct NoteRange {
    int from = 1;
    int to = 120;
    std::string sample;
    SourceLocation location;
};

struct InstrumentSource {
    int number = 0;
    std::string name;
    SourceLocation location;
    std::vector<SampleRecipe> samples;
    std::vector<NoteRange> map;  // applied in order over the default (every note: first sample)
    EnvelopeSource volumeEnvelope;
    EnvelopeSource panningEnvelope;
    uint16_t fadeOut = 0;
};

struct OrderEntry {
    std::string pattern;
    SourceLocation location;
};

struct SongSource {
    std::string title;
    uint32_t songFlags = 0;
    uint32_t instrumentFlags = 0;
    uint32_t memoryMaskA = 0;
    uint32_t memoryMaskB = 0;
    int speed = 6;
    int tempo = 125;
    int globalVolume = 255;
    int channels = 8;
    int defaultRows = 64;
    std::vector<int> panning;  // per channel; empty: all centre
    std::vector<InstrumentSource> instruments;
    std::vector<Track> tracks;
    std::vector<PatternSource> patterns;
    std::vector<OrderEntry> order;
};
