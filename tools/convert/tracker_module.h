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
    // S3M, IT: the volume column holds `volume` (which may be 0); see the ScreamTracker block.
    bool volumePresent = false;
};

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
    std::vector<TrackerEnvelopePoint> points;  // at most 12 (IT: 25)
    // IT: the sustain loop's last point (`sustain` is its first; the same point for a sustain
    // point).
    uint8_t sustainEnd = 0;
};

enum class TrackerLoop { None, Forward, PingPong };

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
    // S3M, IT (see the ScreamTracker block below).
    uint32_t c4Speed = 8363;     // the rate in Hz at which C-4 (note 49) plays
    uint8_t globalVolume = 64;   // 0..64, scales the sample's notes
    bool panningOn = false;      // IT: `panning` sets the channel's pan on every note
    bool stereo = false;         // the file held two channels; `data` is their mix
    uint32_t sustainStart = 0;   // IT sustain loop, frames
    uint32_t sustainLength = 0;  // frames
    TrackerLoop sustainLoop = TrackerLoop::None;
};

struct TrackerAutoVibrato {
    uint8_t type = 0, sweep = 0, depth = 0, rate = 0;
};

struct TrackerInstrument {
    std::string name;
    uint8_t keymap[96] = {};  // sample index (into samples) for notes 1..96
    TrackerEnvelope volumeEnvelope, panningEnvelope;
    uint16_t fadeOut = 0;  // XM units (volume 0..32768 per tick)
    TrackerAutoVibrato vibrato;
    std::vector<TrackerSample> samples;
    // IT (see the ScreamTracker block below).
    uint8_t screamKeymap[120] = {};  // sample index (into samples) for notes 1..120
    uint8_t noteMap[120] = {};       // the note (1..120) each note 1..120 plays; 0 = the same
    TrackerEnvelope pitchEnvelope;   // IT pitch or filter envelope: reported, not played
    bool filterEnvelope = false;     // pitchEnvelope is a filter envelope
    uint8_t newNoteAction = 0;       // 0 cut, 1 continue, 2 note off, 3 note fade
    uint8_t duplicateCheck = 0;      // 0 off, 1 note, 2 sample, 3 instrument
    uint8_t duplicateAction = 0;     // 0 cut, 1 note off, 2 note fade
    uint8_t globalVolume = 128;      // 0..128
    uint8_t defaultPan = 32;         // 0..64, used when defaultPanOn
    bool defaultPanOn = false;
    uint8_t volumeSwing = 0, panSwing = 0;          // percent / 0..64: random variation per note
    uint8_t filterCutoff = 0, filterResonance = 0;  // bit 7 set: the value applies
    bool adlib = false;  // S3M: an AdLib (FM) instrument; it has no samples and is left out
};

// ---------------------------------------------------------------------------------------------
// The ScreamTracker family (S3M, IT). These fields are set by the S3M and IT readers only; XM and
// MOD leave them at their defaults and keep the meaning given above.
// - TrackerCell.note: 1..120 = C-0..B-9 (C-4 = 49, as XM numbers it), kTrackerNoteFade,
//   kTrackerNoteCut, kTrackerNoteOff; 0 none.
// - TrackerCell.effect: 1..26 = the letters A..Z as both formats number them (0 = none); param
//   as stored, the S sub-command in its high nibble. scream_effect_mapping.h maps them.
// - TrackerCell.volume with volumePresent: S3M a volume 0..64; IT the volume column's byte as
//   stored (0..64 volume, 65..212 its commands, 128..192 panning).
// - TrackerSample: `volume` 0..64 default volume, `c4Speed` its tuning (finetune and
//   relativeNote stay 0), `loop`/`loopStart`/`loopLength` the loop; IT also `globalVolume`,
//   `panning` (0..255) with `panningOn`, the sustain loop, and the auto-vibrato in the
//   instrument's `vibrato` (IT samples carry their own; the reader keeps the main sample's).
// - TrackerInstrument: S3M one per sample, keymap all 0 (every note plays samples[0]), no
//   envelopes; an AdLib instrument has `adlib` set and no samples. IT instrument mode: screamKeymap
//   and noteMap per note (keymap is not used); IT sample mode: one instrument per sample as S3M.
//   `fadeOut` in IT units (0..1024 of 1024 per tick, x32 = XM units).
// - TrackerChannel: one per pattern channel.
// - TrackerModule: `initialTempo`, `initialSpeed` as stored; `globalVolume` 0..128 (S3M's 0..64
//   doubled), `masterVolume` 0..128 (S3M: the low 7 bits), `linearPeriods` (IT: linear slides;
//   S3M: saved by another tracker than ScreamTracker, whose notes the references play at exact
//   frequencies), the flags below.
// tracker_to_module maps so far: notes, the volume column's volumes 0..64, the effect column
// (its parameter memory resolved by scream_effect_memory.h), samples with c4Speed, volume and
// globalVolume, screamKeymap, channel pans, stereo, disabled channels, globalVolume and the flags;
// IT's volume-column commands, noteMap, sample panning, sustain loops, channel volumes and the
// IT-only instrument fields are not mapped yet.
// ---------------------------------------------------------------------------------------------
constexpr uint8_t kTrackerNoteFade = 253, kTrackerNoteCut = 254, kTrackerNoteOff = 255;
constexpr uint8_t kScreamLastNote = 120;

struct TrackerChannel {
    uint8_t pan = 32;       // 0..64 (32 the centre)
    bool surround = false;  // IT/S3M surround (pan 100 / XA4): played at the centre, reported
    uint8_t volume = 64;    // IT initial channel volume 0..64; S3M 64
    bool disabled = false;  // S3M channel setting bit 7 or unused; IT channel muted: not played
};

enum class TrackerFormat { XM, MOD, S3M, IT };

struct TrackerModule {
    TrackerFormat format = TrackerFormat::XM;
    std::string title;
    std::string tag;  // MOD: the 4-byte signature; XM: the tracker name; S3M: "tracker 0x1320"
    uint32_t channels = 0;
    bool linearPeriods = false;
    uint8_t initialSpeed = 6;
    uint8_t initialTempo = 125;
    uint32_t restartPosition = 0;
    std::vector<uint8_t> orders;
    std::vector<TrackerPattern> patterns;
    std::vector<TrackerInstrument> instruments;
    // S3M, IT (see the ScreamTracker block above).
    std::vector<TrackerChannel> channelSettings;
    uint8_t globalVolume = 128;     // 0..128
    uint8_t masterVolume = 128;     // 0..128
    bool stereo = true;             // false: every channel plays at the centre
    bool fastVolumeSlides = false;  // S3M: volume slides act on the row tick as well
    bool amigaLimits = false;       // S3M: pitch slides stay within the Amiga periods
    bool oldEffects = false;        // IT: old effects (vibrato depth, tremor, offset past end)
    bool compatibleGxx = false;     // IT: Gxx keeps its own memory, not E/F's
    bool instrumentMode = false;    // IT: notes play instruments (else samples directly)
};

// ScreamTracker family formats.
inline bool IsScreamFormat(TrackerFormat format) {
    return format == TrackerFormat::S3M || format == TrackerFormat::IT;
}
