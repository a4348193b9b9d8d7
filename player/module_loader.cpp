#include <cstddef>
#include <cstring>

#include "audio/sound_system.h"
#include "memory/allocator.h"
#include "memory/mem_fill.h"
#include "memory/plain_field_run.h"
#include "player/module_check.h"
#include "player/module_format.h"
#include "player/module_player.h"
#include "player/pitch_tables.h"
#include "player/sample_info.h"

namespace {

// Unpacks checked runs into a cleared buffer: each run passes over its skip count of empty cells,
// then stores its cell.
void UnpackPatternRuns(const uint8_t* runs, uint32_t runCount, PatternCell* cells) {
    uint32_t cell = 0;
    for (uint32_t run = 0; run < runCount; ++run, runs += PackedRunSize) {
        cell += runs[0];
        std::memcpy(&cells[cell], runs + 1, sizeof(PatternCell));
        ++cell;
    }
}

// Fills the values of a cleared entry; its sample and handle stay cleared until the sample
// blocks are read.
void FillSampleInfo(SampleInfo& info, const SampleInfoRecord& record) {
    info.defaultVolume = record.defaultVolume;
    info.tuning = record.tuning;
    info.initialTuning = record.initialTuning;
    info.defaultPanning = record.defaultPanning;
    info.relativeNote = record.relativeNote;
}

// Describes the sample of the checked block at `position` in info (decoding delta data in place)
// and registers it with the sound system; returns the offset after the block.
uint32_t ReadSampleBlock(uint8_t* image, uint32_t position, SampleInfo& info,
                         SoundSystem* soundSystem) {
    Sample& sample = info.sample;  // cleared at allocation
    const SampleHeader block = ReadSampleHeader(image + position);
    uint8_t* data = image + position + SampleHeaderSize;
    sample.init(block.encoding, block.bitsPerSample, block.sampleRate, block.channels,
                block.dataLength, data, block.sampleFlags);
    if (sample.encoding == SampleEncodingDelta) {
        sample.decodeDelta();
        // Data decoded inside the image is marked as plain there too, so that a second load of
        // the same image does not decode it again.
        if (sample.encoding == SampleEncodingPcm && sample.data == data) {
            const uint32_t plain = SampleHeaderPcm;
            std::memcpy(image + position + SampleHeaderEncodingOffset, &plain, sizeof plain);
        }
    }
    if ((block.sampleFlags & SampleHeaderLoop) != 0)
        sample.setLoop(block.loopEnd, block.loopStart,
                       (block.sampleFlags & SampleHeaderPingPong) ? 1 : 0);
    info.sampleHandle = soundSystem != nullptr ? soundSystem->addSample(sample) : nullptr;
    return position + SampleHeaderSize + block.dataLength;
}

}  // namespace

// The name and the module fields, in declaration order up to the song clock (tempo): plain data
// that ClearModuleFields clears in one go. A field added among them must be listed here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr FieldSpan ModuleFields[] = {
    VX_FIELD_SPAN(ModulePlayer, name),
    VX_FIELD_SPAN(ModulePlayer, songFlags),
    VX_FIELD_SPAN(ModulePlayer, memoryMaskA),
    VX_FIELD_SPAN(ModulePlayer, memoryMaskB),
    VX_FIELD_SPAN(ModulePlayer, instrumentFlags),
    VX_FIELD_SPAN(ModulePlayer, channelCount),
    VX_FIELD_SPAN(ModulePlayer, patternCount),
    VX_FIELD_SPAN(ModulePlayer, orderCount),
    VX_FIELD_SPAN(ModulePlayer, instrumentCount),
    VX_FIELD_SPAN(ModulePlayer, sampleCount),
    VX_FIELD_SPAN(ModulePlayer, patternData),
    VX_FIELD_SPAN(ModulePlayer, instruments),
    VX_FIELD_SPAN(ModulePlayer, sampleInfos),
    VX_FIELD_SPAN(ModulePlayer, patternRows),
    VX_FIELD_SPAN(ModulePlayer, orderList),
    VX_FIELD_SPAN(ModulePlayer, patternStarts),
    VX_FIELD_SPAN(ModulePlayer, initialGlobalVolume),
    VX_FIELD_SPAN(ModulePlayer, initialSpeed),
    VX_FIELD_SPAN(ModulePlayer, initialTempo),
    VX_FIELD_SPAN(ModulePlayer, channelDefaults),
    VX_FIELD_SPAN(ModulePlayer, tempo),
};
static_assert(IsPlainFieldRun(ModuleFields),
              "the module fields from name to tempo are listed in order and plain");

// A module field that load copies from the header field of the same name.
struct HeaderCopy {
    FieldSpan field;
    std::size_t headerOffset;
    std::size_t headerSize;
};
#define VX_HEADER_COPY(name)                                             \
    HeaderCopy {                                                         \
        VX_FIELD_SPAN(ModulePlayer, name), offsetof(ModuleHeader, name), \
            sizeof(ModuleHeader::name)                                   \
    }

// Two runs of module fields lie as their header fields do, and load copies each in one go.
constexpr HeaderCopy HeaderWords[] = {
    VX_HEADER_COPY(songFlags),       VX_HEADER_COPY(memoryMaskA),  VX_HEADER_COPY(memoryMaskB),
    VX_HEADER_COPY(instrumentFlags), VX_HEADER_COPY(channelCount), VX_HEADER_COPY(patternCount),
    VX_HEADER_COPY(orderCount),
};
constexpr HeaderCopy HeaderInitialValues[] = {
    VX_HEADER_COPY(initialGlobalVolume),
    VX_HEADER_COPY(initialSpeed),
    VX_HEADER_COPY(initialTempo),
};
#undef VX_HEADER_COPY
#pragma GCC diagnostic pop

// The bytes of a run whose fields have the sizes and distances of their header fields.
template <std::size_t N>
constexpr std::size_t HeaderRunBytes(const HeaderCopy (&run)[N]) {
    for (const HeaderCopy& copy : run) {
        if (copy.field.size != copy.headerSize ||
            copy.field.offset - run[0].field.offset != copy.headerOffset - run[0].headerOffset)
            return 0;
    }
    return run[N - 1].headerOffset + run[N - 1].headerSize - run[0].headerOffset;
}
static_assert(HeaderRunBytes(HeaderWords) == 7 * sizeof(uint32_t) &&
                  HeaderRunBytes(HeaderInitialValues) == 3,
              "the copied module fields lie as their header fields");

// Clears the name and the module fields, the part of the player that load fills: the fields
// from the name up to the song clock, which starts at tempo.
static void ClearModuleFields(ModulePlayer& player) {
    MemFill(player.name, 0,
            static_cast<uint32_t>(reinterpret_cast<char*>(&player.tempo) - player.name));
    player.patternDataOwned = 0;
}

// Checks the whole image first, so that a rejected module leaves the player and the image
// untouched. Only then are blocks allocated, patterns unpacked and samples decoded in place; a
// failed allocation frees what was taken and leaves the player as constructed.
bool ModulePlayer::load(uint8_t* image, uint32_t imageSize) {
    ModuleLayout layout;
    if (!CheckModuleImage(image, imageSize, &layout, &loadFailure)) return false;
    const ModuleHeader& header = layout.header;
    FillPitchTables();

    // A player holds one module: a second load first releases the first one.
    if (channels != nullptr) unload();
    ClearModuleFields(*this);
    std::memcpy(&songFlags, &header.songFlags, HeaderRunBytes(HeaderWords));
    sampleCount = header.sampleCount;
    instrumentCount = header.instrumentCount;
    std::memcpy(&initialGlobalVolume, &header.initialGlobalVolume,
                HeaderRunBytes(HeaderInitialValues));

    bool allocated = true;
    if ((header.storageFlags & StoragePackedPatterns) != 0) {
        patternData = static_cast<PatternCell*>(MemAlloc(MemZeroFill, layout.patternDataSize));
        if (patternData != nullptr) {
            patternDataOwned = 1;
            UnpackPatternRuns(image + layout.patternDataOffset, layout.runCount, patternData);
        } else {
            allocated = false;
        }
    } else {
        patternData = reinterpret_cast<PatternCell*>(image + layout.patternDataOffset);
    }

    instruments = reinterpret_cast<Instrument*>(image + layout.sections[SectionInstruments].offset);
    patternRows = reinterpret_cast<uint32_t*>(image + layout.sections[SectionPatternRows].offset);
    orderList = reinterpret_cast<uint32_t*>(image + layout.sections[SectionOrderList].offset);
    channelDefaults =
        reinterpret_cast<int8_t*>(image + layout.sections[SectionChannelDefaults].offset);

    // The sample-info records are rebuilt as the player's SampleInfo (a Sample and a handle do
    // not fit the file's 32-bit rooms on every build).
    if (sampleCount != 0) {
        sampleInfos =
            static_cast<SampleInfo*>(MemAlloc(MemZeroFill, sampleCount * sizeof(SampleInfo)));
        if (sampleInfos != nullptr) {
            const SampleInfoRecord* records = reinterpret_cast<const SampleInfoRecord*>(
                image + layout.sections[SectionSampleInfos].offset);
            for (uint32_t j = 0; j < sampleCount; ++j) FillSampleInfo(sampleInfos[j], records[j]);
        } else {
            allocated = false;
        }
    }

    patternStarts =
        static_cast<PatternCell**>(MemAlloc(MemZeroFill, patternCount * sizeof(PatternCell*)));
    channels =
        static_cast<ChannelState*>(MemAlloc(MemZeroFill, channelCount * sizeof(ChannelState)));
    if (!allocated || patternStarts == nullptr || channels == nullptr) {
        unload();
        loadFailure = LoadError{LoadCheck::OutOfMemory, 0, 0};
        return false;
    }

    PatternCell* start = patternData;
    for (uint32_t i = 0; i < patternCount; ++i) {
        patternStarts[i] = start;
        start += patternRows[i] * channelCount;
    }

    uint32_t position = layout.firstSampleBlock;
    for (uint32_t j = 0; j < sampleCount; ++j)
        position = ReadSampleBlock(image, AlignModuleOffset(position), sampleInfos[j], soundSystem);

    loadFailure = LoadError{};
    return true;
}

void ModulePlayer::unload() {
    stop();
    if (patternDataOwned) MemFree(patternData);
    // Every Sample is released, registered or not: one that owns a copy of its data and was
    // refused by the sound system must free it too. Registered entries share the data, which
    // stays valid only as long as no voice plays them after the player is gone.
    if (sampleInfos != nullptr) {
        for (uint32_t j = 0; j < sampleCount; ++j) sampleInfos[j].sample.release();
    }
    MemFree(sampleInfos);
    MemFree(patternStarts);
    MemFree(channels);
    channels = nullptr;
    currentChannel = nullptr;
    ClearModuleFields(*this);
}

// The look-ups bound every index by the loaded tables, so that no cell, order position or note
// can reach outside them.

Instrument* ModulePlayer::InstrumentByNumber(const ModulePlayer& player, uint16_t number) {
    if (number == 0 || number > player.instrumentCount || player.instruments == nullptr)
        return nullptr;
    return &player.instruments[number - 1];
}

PatternCell* ModulePlayer::PatternStartOfOrder(uint32_t position) const {
    if (position >= orderCount || orderList == nullptr) return nullptr;
    const uint32_t entry = orderList[position];
    return entry < patternCount && entry < OrderSkip ? patternStarts[entry] : nullptr;
}

// The sample map covers notes 1 to 120; the loader has checked that every entry names a sample.
SampleInfo* ModulePlayer::SampleInfoForNote(const ModulePlayer& player, uint16_t instrument,
                                            uint8_t note) {
    const Instrument* record = InstrumentByNumber(player, instrument);
    if (record == nullptr || note < 1 || note > InstrumentMapNotes) return nullptr;
    return &player.sampleInfos[record->sampleMap[note - 1]];
}
