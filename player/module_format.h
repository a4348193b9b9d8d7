#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The VXmu module image, byte for byte. All values are little-endian (the targets are x86, so the
// records below are used or copied as they lie). Offsets count from the start of the image, which
// lies at a 4-byte-aligned address. Layout, in order:
//   ModuleHeader (48 bytes)
//   u32 patternDataSize, then either the raw cells or u32 packedSize and the packed runs
//   five aligned sections, each a u32 byte length and its bytes: instruments, sample infos,
//   pattern row counts (u32 each), order list (u32 each), channel defaults (s8 each)
//   sampleCount aligned sample blocks: SampleHeader (28 bytes), then the sample data

constexpr uint32_t ModuleMagic = 0x756D5856u;  // "VXmu" read as one little-endian word
constexpr uint16_t ModuleFormatVersion = 1;
constexpr uint8_t ModuleFormatRevision = 1;

// storageFlags
constexpr uint8_t StoragePackedPatterns = 0x01;  // pattern data stored as skip-count runs

// songFlags
constexpr uint32_t AmigaLimits = 0x01;  // slides keep the period in 453..6848 (else 14..27392)
constexpr uint32_t RowTimeVolumeSlides = 0x02;    // commands 10 and 11 also act once at row time
constexpr uint32_t EndMarkerSkipped = 0x04;       // order entry 255 is passed over like 254
constexpr uint32_t TremorKeepsTimes = 0x08;       // command 35 keeps its stored on and off times
constexpr uint32_t CentredPanningCommand = 0x10;  // command 28 takes parameter - 128
constexpr uint32_t LinearMode = 0x40;             // linear periods and frequencies
constexpr uint32_t AmigaFinetuneMode = 0x80;  // Amiga periods with finetune (without LinearMode)

// instrumentFlags
constexpr uint32_t InstrumentKeepsVolume =
    0x01;  // instrument without note keeps the channel volume
constexpr uint32_t InstrumentReplaysNote = 0x02;  // instrument without note replays the last note

// Order list entries besides pattern numbers.
constexpr uint32_t OrderSkip = 254;
constexpr uint32_t OrderEnd = 255;

// Sizes and positions in the image.
constexpr uint32_t ModuleHeaderSize = 48;
constexpr uint32_t PatternDataSizeOffset = 48;
constexpr uint32_t RawPatternDataOffset = 52;
constexpr uint32_t PackedSizeOffset = 52;
constexpr uint32_t PackedRunsOffset = 56;
constexpr uint32_t PackedRunSize = 9;  // u8 skip count, then one PatternCell
constexpr uint32_t ModuleAlignment = 4;
constexpr uint32_t ModuleSectionCount = 5;
constexpr uint32_t InstrumentSize = 540;
constexpr uint32_t SampleInfoRecordSize = 164;
constexpr uint32_t SampleHeaderSize = 28;

// The five length-prefixed sections, in image order.
enum ModuleSectionIndex : uint32_t {
    SectionInstruments = 0,
    SectionSampleInfos = 1,
    SectionPatternRows = 2,
    SectionOrderList = 3,
    SectionChannelDefaults = 4,
};

// Limits the loader enforces: the song position keeps rows and order positions in 8-bit counters,
// and bounded counts keep every size the loader computes far from overflow.
constexpr uint32_t MaxPatternRows = 255;
constexpr uint32_t MaxOrderCount = 255;
constexpr uint32_t MaxChannelCount = 64;
constexpr uint32_t MaxPatternCount = 256;
constexpr uint32_t MaxSampleCount = 65536;
constexpr uint8_t MinInitialTempo = 3;  // slower tempos tick below the 1 Hz rate callbacks serve

// Advances an offset to the next multiple of 4 (an aligned offset stays). The offsets of a checked
// image are at most 4 GiB - 4, so the result never wraps around.
constexpr uint32_t AlignModuleOffset(uint32_t offset) {
    return (offset + (ModuleAlignment - 1)) & ~(ModuleAlignment - 1);
}

// Number of packed runs that a packedSize announces; the last run is always read in full.
constexpr uint32_t PackedRunCount(uint32_t packedSize) {
    return packedSize == 0 ? 0 : (packedSize - 1) / PackedRunSize + 1;
}

struct ModuleHeader {
    uint32_t magic;
    uint16_t formatVersion;
    uint8_t formatRevision;
    uint8_t storageFlags;
    uint32_t songFlags;
    uint32_t memoryMaskA;  // parameter memory of commands 1 to 40
    uint32_t memoryMaskB;  // parameter memory of commands 96 to 108
    uint32_t instrumentFlags;
    uint32_t channelCount;
    uint32_t patternCount;
    uint32_t orderCount;
    uint32_t sampleCount;
    uint16_t instrumentCount;
    uint8_t initialGlobalVolume;
    uint8_t initialSpeed;
    uint8_t initialTempo;
    uint8_t padding[3];
};

// One cell of a pattern row.
struct PatternCell {
    uint16_t instrument;  // 0 = none; above instrumentCount the cell is ignored
    uint8_t note;         // 0 = none; 1..143 a note; 255 note off; 144..254 the cell is ignored
    uint8_t volume;       // used only with CellVolumeFlag
    uint8_t effect1;      // bits 0..6 command, bit 7 CellVolumeFlag
    uint8_t param1;
    uint8_t effect2;
    uint8_t param2;
};

constexpr uint8_t CellVolumeFlag = 0x80;
constexpr uint8_t CellEffectMask = 0x7F;
constexpr uint8_t NoteOff = 255;

struct EnvelopePoint {
    int16_t tick;
    int16_t value;
};

constexpr uint32_t EnvelopePointCount = 12;
constexpr uint32_t InstrumentMapNotes = 120;

// envelopeFlags
constexpr uint32_t VolumeEnvelopeOn = 0x01;
constexpr uint32_t VolumeSustainOn = 0x02;
constexpr uint32_t VolumeLoopOn = 0x04;
constexpr uint32_t PanningEnvelopeOn = 0x08;
constexpr uint32_t PanningSustainOn = 0x10;
constexpr uint32_t PanningLoopOn = 0x20;

// One instrument, used in place in the image.
struct Instrument {
    uint8_t unused0[64];
    uint8_t noteMap[InstrumentMapNotes];  // entry of note n at noteMap[n] (n = 1..119)
    uint16_t
        sampleMap[InstrumentMapNotes];  // sample index of note n at sampleMap[n - 1] (n = 1..120)
    uint32_t envelopeFlags;
    EnvelopePoint volumeEnvelopePoints[EnvelopePointCount];
    EnvelopePoint panningEnvelopePoints[EnvelopePointCount];
    uint8_t volumePointCount;
    uint8_t panningPointCount;
    uint8_t volumeSustainPoint;
    uint8_t volumeLoopStart;
    uint8_t volumeLoopEnd;
    uint8_t panningSustainPoint;
    uint8_t panningLoopStart;
    uint8_t panningLoopEnd;
    uint8_t unused532[4];
    uint16_t fadeOut;  // fade volume step per tick after note off
    uint8_t unused538[2];
};

// One sample info as stored in the image. The loader turns each into the player's SampleInfo.
struct SampleInfoRecord {
    uint8_t unused0[80];
    uint8_t defaultVolume;
    uint8_t unused81[3];
    uint32_t tuning;
    uint32_t initialTuning;
    uint32_t description[4];  // flags, length, loop start, loop end once more; not read
    int8_t defaultPanning;
    int8_t relativeNote;
    uint8_t unused110[2];
    uint8_t sampleRoom[48];     // room for the Sample; cleared by the loader
    uint32_t sampleHandleRoom;  // room for the sample handle; overwritten by the loader
};

// sampleFlags of a SampleHeader
constexpr uint32_t SampleHeaderLoop = 0x1;
constexpr uint32_t SampleHeaderPingPong = 0x2;
constexpr uint32_t SampleHeaderSigned = 0x4;
constexpr uint32_t SampleHeaderCopyData = 0x10000;

// encoding of a SampleHeader
constexpr uint32_t SampleHeaderPcm = 0;
constexpr uint32_t SampleHeaderDelta = 1;

// The header of one sample block, as values. In the image its 28 bytes lie at the offsets below;
// sampleRate is not 4-byte aligned there, so the header is always read and written field by field.
struct SampleHeader {
    uint16_t bitsPerSample;  // 8 or 16
    uint32_t sampleRate;
    uint16_t channels;
    uint32_t dataLength;  // bytes of sample data after the header
    uint32_t sampleFlags;
    uint32_t encoding;
    uint32_t loopStart;  // in frames
    uint32_t loopEnd;    // in frames
};

constexpr uint32_t SampleHeaderBitsOffset = 0;
constexpr uint32_t SampleHeaderRateOffset = 2;
constexpr uint32_t SampleHeaderChannelsOffset = 6;
constexpr uint32_t SampleHeaderLengthOffset = 8;
constexpr uint32_t SampleHeaderFlagsOffset = 12;
constexpr uint32_t SampleHeaderEncodingOffset = 16;
constexpr uint32_t SampleHeaderLoopStartOffset = 20;
constexpr uint32_t SampleHeaderLoopEndOffset = 24;

inline SampleHeader ReadSampleHeader(const uint8_t* block) {
    SampleHeader header;
    std::memcpy(&header.bitsPerSample, block + SampleHeaderBitsOffset, 2);
    std::memcpy(&header.sampleRate, block + SampleHeaderRateOffset, 4);
    std::memcpy(&header.channels, block + SampleHeaderChannelsOffset, 2);
    std::memcpy(&header.dataLength, block + SampleHeaderLengthOffset, 4);
    std::memcpy(&header.sampleFlags, block + SampleHeaderFlagsOffset, 4);
    std::memcpy(&header.encoding, block + SampleHeaderEncodingOffset, 4);
    std::memcpy(&header.loopStart, block + SampleHeaderLoopStartOffset, 4);
    std::memcpy(&header.loopEnd, block + SampleHeaderLoopEndOffset, 4);
    return header;
}

inline void WriteSampleHeader(const SampleHeader& header, uint8_t* block) {
    std::memcpy(block + SampleHeaderBitsOffset, &header.bitsPerSample, 2);
    std::memcpy(block + SampleHeaderRateOffset, &header.sampleRate, 4);
    std::memcpy(block + SampleHeaderChannelsOffset, &header.channels, 2);
    std::memcpy(block + SampleHeaderLengthOffset, &header.dataLength, 4);
    std::memcpy(block + SampleHeaderFlagsOffset, &header.sampleFlags, 4);
    std::memcpy(block + SampleHeaderEncodingOffset, &header.encoding, 4);
    std::memcpy(block + SampleHeaderLoopStartOffset, &header.loopStart, 4);
    std::memcpy(block + SampleHeaderLoopEndOffset, &header.loopEnd, 4);
}

static_assert(sizeof(ModuleHeader) == ModuleHeaderSize, "ModuleHeader layout");
static_assert(offsetof(ModuleHeader, instrumentCount) == 40, "ModuleHeader layout");
static_assert(offsetof(ModuleHeader, initialTempo) == 44, "ModuleHeader layout");
static_assert(sizeof(PatternCell) == 8, "PatternCell layout");
static_assert(sizeof(EnvelopePoint) == 4, "EnvelopePoint layout");
static_assert(sizeof(Instrument) == InstrumentSize, "Instrument layout");
static_assert(offsetof(Instrument, sampleMap) == 184, "Instrument layout");
static_assert(offsetof(Instrument, envelopeFlags) == 424, "Instrument layout");
static_assert(offsetof(Instrument, volumePointCount) == 524, "Instrument layout");
static_assert(offsetof(Instrument, fadeOut) == 536, "Instrument layout");
static_assert(sizeof(SampleInfoRecord) == SampleInfoRecordSize, "SampleInfoRecord layout");
static_assert(offsetof(SampleInfoRecord, tuning) == 84, "SampleInfoRecord layout");
static_assert(offsetof(SampleInfoRecord, defaultPanning) == 108, "SampleInfoRecord layout");
static_assert(offsetof(SampleInfoRecord, sampleRoom) == 112, "SampleInfoRecord layout");
static_assert(offsetof(SampleInfoRecord, sampleHandleRoom) == 160, "SampleInfoRecord layout");
static_assert(SampleHeaderLoopEndOffset + 4 == SampleHeaderSize, "SampleHeader layout");
