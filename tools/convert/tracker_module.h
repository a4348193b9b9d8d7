#pragma once
// A tracker song as the source formats describe it, before it is mapped onto VXmu: notes, effects,
// volumes and panning keep the source format's own numbers and scales.
#include <cstdint>
#include <string>
#include <vector>

struct TrackerCell {
    uint8_t note = 0;        // 0 none, 1..96 C-0..B-7, 97 key off
    uint8_t instrument = 0;  // 0 none, else 1-based
    uint8_t volume = 0;      // XM volume column byte as stored (0 = empty); MOD: always 0
    uint8_t effect = 0;      // effect number as the format numbers it (XM letters A..Z = 10..35)
    uint8_t param = 0;
};

// Impulse Tracker cells: the note column's cut and fade, and the volume column stored as its
// byte plus one (0..212 become 1..213, 0 stays empty).
constexpr uint8_t kTrackerNoteCut = 98;
constexpr uint8_t kTrackerNoteFade = 99;

struct TrackerPattern {
    uint32_t rows = 0;
    std::vector<TrackerCell> cells;  // rows x channels, row by row
};

struct TrackerEnvelopePoint {
    uint16_t tick = 0;
    uint16_t value = 0;  // volume 0..64, panning 0..64 (32 = centre)
};

struct TrackerEnvelope {
    bool on = false, sustainOn = false, loopOn = false;
    uint8_t sustain = 0, loopStart = 0, loopEnd = 0;
    std::vector<TrackerEnvelopePoint> points;  // at most 12
};

enum class TrackerLoop { None, Forward, PingPong };

// Impulse Tracker's own sample fields.
struct ItSampleFields {
    uint32_t rate = 8363;                          // Hz at which C-5 plays
    uint8_t globalVolume = 64;                     // 0..64, scales every note of the sample
    bool panningOn = false;                        // `panning` replaces the channel's on every note
    uint32_t sustainStart = 0, sustainLength = 0;  // frames; the loop while the key is held
    TrackerLoop sustainLoop = TrackerLoop::None;
    bool stereo = false;  // the file held two channels, mixed down into data
};

struct TrackerSample {
    std::string name;
    bool sixteenBit = false;
    std::vector<int16_t> data;  // decoded signed frames; 8-bit samples hold -128..127
    uint32_t loopStart = 0;     // frames
    uint32_t loopLength = 0;    // frames
    TrackerLoop loop = TrackerLoop::None;
    uint8_t volume = 64;      // 0..64
    int8_t finetune = 0;      // XM: -128..127 (1/128 semitone); MOD: -8..7 stored as x16
    uint8_t panning = 128;    // 0..255
    int8_t relativeNote = 0;  // semitones
    ItSampleFields it;
};

struct TrackerAutoVibrato {
    uint8_t type = 0, sweep = 0, depth = 0, rate = 0;
};

// Impulse Tracker's own instrument fields: what a channel does with the note it leaves when a
// new one starts, and the instrument's parts our player has no equivalent for.
struct ItInstrumentFields {
    uint8_t newNoteAction = 0;  // 0 cut, 1 continue, 2 note off, 3 fade
    uint8_t duplicateCheck = 0, duplicateAction = 0;
    uint8_t globalVolume = 128;   // 0..128
    bool panningOn = false;       // `defaultPanning` replaces the channel's on every note
    uint8_t defaultPanning = 32;  // 0..64
    uint8_t panSwing = 0, volumeSwing = 0;
    bool pitchEnvelope = false, filterEnvelope = false, filter = false;
    // Envelope sustain loops over more than one point (held on their first point here).
    bool volumeSustainLoop = false, panningSustainLoop = false;
    uint8_t envelopePointsDropped = 0;  // beyond the 12 an envelope holds here
    int8_t noteShift[96] = {};          // semitones the keyboard moves each note by
};

struct TrackerInstrument {
    std::string name;
    uint8_t keymap[96] = {};  // sample index (into samples) for notes 1..96
    TrackerEnvelope volumeEnvelope, panningEnvelope;
    uint16_t fadeOut = 0;  // XM units (volume 0..32768 per tick)
    TrackerAutoVibrato vibrato;
    std::vector<TrackerSample> samples;
    ItInstrumentFields it;
};

enum class TrackerFormat { XM, MOD, IT };

// Impulse Tracker's own song fields.
struct ItSongFields {
    uint16_t flags = 0;  // bit 2 instruments, 3 linear slides, 4 old effects, 5 compatible Gxx
    uint8_t globalVolume = 128;           // 0..128
    uint8_t mixVolume = 48;               // 0..128
    std::vector<uint8_t> channelPanning;  // 0..64 per channel, 100 surround
    std::vector<uint8_t> channelVolume;   // 0..64 per channel
};

struct TrackerModule {
    TrackerFormat format = TrackerFormat::XM;
    std::string title;
    std::string tag;  // MOD: the 4-byte signature; XM: the tracker name
    uint32_t channels = 0;
    bool linearPeriods = false;
    uint8_t initialSpeed = 6;
    uint8_t initialTempo = 125;
    uint32_t restartPosition = 0;
    std::vector<uint8_t> orders;
    std::vector<TrackerPattern> patterns;
    std::vector<TrackerInstrument> instruments;
    ItSongFields it;
};
