#include "player/module_check.h"

#include <cstring>
#include <iterator>

namespace {

// Offsets are 32-bit. Every offset the checks hold is at most the usable size, which is a multiple
// of the alignment, so that neither aligning an offset nor adding a length that fits wraps around.
// Bytes from 4 GiB - 4 on are never part of a module.
constexpr uint32_t UsableImageSize = UINT32_MAX & ~(ModuleAlignment - 1);

// The header fields that must lie in a range, in the order they are checked: each fails the
// check that follows the previous one's, from BadMagic on.
struct HeaderRange {
    uint8_t offset;
    uint8_t size;
    uint32_t min;
    uint32_t span;  // max - min
};

constexpr HeaderRange HeaderRanges[] = {
    {offsetof(ModuleHeader, magic), 4, ModuleMagic, 0},
    {offsetof(ModuleHeader, formatVersion), 2, ModuleFormatVersion, 0},
    {offsetof(ModuleHeader, formatRevision), 1, ModuleFormatRevision, 0},
    {offsetof(ModuleHeader, channelCount), 4, 1, MaxChannelCount - 1},
    {offsetof(ModuleHeader, patternCount), 4, 1, MaxPatternCount - 1},
    {offsetof(ModuleHeader, orderCount), 4, 1, MaxOrderCount - 1},
    {offsetof(ModuleHeader, sampleCount), 4, 0, MaxSampleCount},
    {offsetof(ModuleHeader, initialTempo), 1, MinInitialTempo, 255 - MinInitialTempo},
};
static_assert(static_cast<uint32_t>(LoadCheck::BadMagic) + std::size(HeaderRanges) - 1 ==
              static_cast<uint32_t>(LoadCheck::InitialTempoTooLow));
static_assert(sizeof(ModuleHeader::magic) == 4 && sizeof(ModuleHeader::formatVersion) == 2 &&
              sizeof(ModuleHeader::formatRevision) == 1 &&
              sizeof(ModuleHeader::channelCount) == 4 && sizeof(ModuleHeader::patternCount) == 4 &&
              sizeof(ModuleHeader::orderCount) == 4 && sizeof(ModuleHeader::sampleCount) == 4 &&
              sizeof(ModuleHeader::initialTempo) == 1);

class ImageChecker {
public:
    ImageChecker(const uint8_t* image, size_t size, LoadError& failure)
        : image_(image),
          size_(size > UsableImageSize ? UsableImageSize : static_cast<uint32_t>(size)),
          failure_(failure) {}

    bool fail(LoadCheck check, uint32_t record, uint32_t offset) {
        failure_ = LoadError{check, record, offset};
        return false;
    }

    bool inside(uint32_t offset, uint32_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }

    // Whether count records of recordSize bytes from offset lie inside the image (their total
    // size may exceed 32 bits).
    bool insideRecords(uint32_t offset, uint32_t count, uint32_t recordSize) const {
        return offset <= size_ && count <= (size_ - offset) / recordSize;
    }

    uint32_t u32(uint32_t offset) const {
        uint32_t value;
        std::memcpy(&value, image_ + offset, sizeof value);
        return value;
    }

    bool check(ModuleLayout& layout);

private:
    bool checkHeader(ModuleLayout& layout);
    bool checkPatternData(ModuleLayout& layout);
    bool checkPackedRuns(const ModuleLayout& layout);
    bool checkSections(ModuleLayout& layout);
    bool checkPatternRows(const ModuleLayout& layout);
    bool checkOrderList(const ModuleLayout& layout);
    bool checkSampleMaps(const ModuleLayout& layout);
    bool checkSampleBlocks(ModuleLayout& layout);

    const uint8_t* image_;
    uint32_t size_;
    LoadError& failure_;
};

bool ImageChecker::checkHeader(ModuleLayout& layout) {
    if (reinterpret_cast<uintptr_t>(image_) % ModuleAlignment != 0)
        return fail(LoadCheck::ImageMisaligned, 0, 0);
    if (!inside(0, ModuleHeaderSize)) return fail(LoadCheck::HeaderTruncated, 0, size_);
    std::memcpy(&layout.header, image_, sizeof layout.header);
    for (uint32_t i = 0; i < std::size(HeaderRanges); ++i) {
        const HeaderRange& range = HeaderRanges[i];
        uint32_t value = 0;  // little-endian, as the whole image
        std::memcpy(&value, image_ + range.offset, range.size);
        if (value - range.min > range.span)
            return fail(static_cast<LoadCheck>(static_cast<uint32_t>(LoadCheck::BadMagic) + i), 0,
                        range.offset);
    }
    return true;
}

// The end of the pattern data: after the raw cells, or after the last packed run.
uint32_t PatternDataEnd(const ModuleLayout& layout) {
    const bool packed = (layout.header.storageFlags & StoragePackedPatterns) != 0;
    return layout.patternDataOffset +
           (packed ? layout.runCount * PackedRunSize : layout.patternDataSize);
}

bool ImageChecker::checkPatternData(ModuleLayout& layout) {
    const bool packed = (layout.header.storageFlags & StoragePackedPatterns) != 0;
    const uint32_t fieldsEnd = packed ? PackedRunsOffset : RawPatternDataOffset;
    if (!inside(PatternDataSizeOffset, fieldsEnd - PatternDataSizeOffset))
        return fail(LoadCheck::PatternSizeTruncated, 0, PatternDataSizeOffset);
    layout.patternDataSize = u32(PatternDataSizeOffset);
    const uint32_t rowBytes = layout.header.channelCount * sizeof(PatternCell);
    if (layout.patternDataSize % rowBytes != 0)
        return fail(LoadCheck::PatternSizeNotWholeRows, 0, PatternDataSizeOffset);

    bool present;
    if (packed) {
        layout.packedSize = u32(PackedSizeOffset);
        layout.runCount = PackedRunCount(layout.packedSize);
        layout.patternDataOffset = PackedRunsOffset;
        present = insideRecords(PackedRunsOffset, layout.runCount, PackedRunSize);
    } else {
        layout.patternDataOffset = RawPatternDataOffset;
        present = inside(RawPatternDataOffset, layout.patternDataSize);
    }
    if (!present) return fail(LoadCheck::PatternDataTruncated, 0, layout.patternDataOffset);
    return packed ? checkPackedRuns(layout) : true;
}

// Replays the unpacking without writing: every run must store its cell inside the buffer.
bool ImageChecker::checkPackedRuns(const ModuleLayout& layout) {
    const uint32_t cellCount = layout.patternDataSize / sizeof(PatternCell);
    uint32_t cell = 0;
    for (uint32_t run = 0; run < layout.runCount; ++run) {
        const uint32_t offset = layout.patternDataOffset + run * PackedRunSize;
        cell += image_[offset];
        if (cell >= cellCount) return fail(LoadCheck::PackedRunOverflow, run, offset);
        ++cell;
    }
    return true;
}

bool ImageChecker::checkSections(ModuleLayout& layout) {
    const ModuleHeader& header = layout.header;
    // The counts are bounded by the header checks, so these sizes fit 32 bits.
    const uint32_t needed[ModuleSectionCount] = {
        header.instrumentCount * InstrumentSize,
        header.sampleCount * SampleInfoRecordSize,
        header.patternCount * uint32_t{sizeof(uint32_t)},
        header.orderCount * uint32_t{sizeof(uint32_t)},
        header.channelCount,
    };
    uint32_t position = PatternDataEnd(layout);
    for (uint32_t i = 0; i < ModuleSectionCount; ++i) {
        position = AlignModuleOffset(position);
        if (!inside(position, sizeof(uint32_t)))
            return fail(LoadCheck::SectionTruncated, i, position);
        const uint32_t length = u32(position);
        if (!inside(position + sizeof(uint32_t), length))
            return fail(LoadCheck::SectionTruncated, i, position);
        if (length < needed[i]) return fail(LoadCheck::SectionTooShort, i, position);
        position += sizeof(uint32_t);
        layout.sections[i].offset = position;
        layout.sections[i].length = length;
        position += length;
    }
    layout.firstSampleBlock = AlignModuleOffset(position);
    layout.end = position;
    return true;
}

bool ImageChecker::checkPatternRows(const ModuleLayout& layout) {
    const ModuleSection& rows = layout.sections[SectionPatternRows];
    uint32_t totalRows = 0;
    for (uint32_t i = 0; i < layout.header.patternCount; ++i) {
        const uint32_t offset = rows.offset + i * uint32_t{sizeof(uint32_t)};
        const uint32_t count = u32(offset);
        if (count < 1 || count > MaxPatternRows)
            return fail(LoadCheck::PatternRowsRange, i, offset);
        totalRows += count;
    }
    if (totalRows * layout.header.channelCount * sizeof(PatternCell) != layout.patternDataSize)
        return fail(LoadCheck::PatternSizeMismatch, 0, PatternDataSizeOffset);
    return true;
}

// The song starts at order 0, which must therefore name a pattern. Any later entry is accepted:
// one that names no pattern restarts the song when it is reached.
bool ImageChecker::checkOrderList(const ModuleLayout& layout) {
    const uint32_t offset = layout.sections[SectionOrderList].offset;
    const uint32_t entry = u32(offset);
    if (entry >= layout.header.patternCount || entry >= OrderSkip)
        return fail(LoadCheck::FirstOrderNotPattern, 0, offset);
    return true;
}

bool ImageChecker::checkSampleMaps(const ModuleLayout& layout) {
    const ModuleSection& instruments = layout.sections[SectionInstruments];
    for (uint32_t i = 0; i < layout.header.instrumentCount; ++i) {
        const uint32_t base = instruments.offset + i * InstrumentSize;
        for (uint32_t n = 0; n < InstrumentMapNotes; ++n) {
            const uint32_t offset = base + offsetof(Instrument, sampleMap) + n * sizeof(uint16_t);
            uint16_t entry;
            std::memcpy(&entry, image_ + offset, sizeof entry);
            if (entry >= layout.header.sampleCount)
                return fail(LoadCheck::SampleMapEntryRange, i, offset);
        }
    }
    return true;
}

bool ImageChecker::checkSampleBlocks(ModuleLayout& layout) {
    uint32_t position = layout.firstSampleBlock;
    for (uint32_t j = 0; j < layout.header.sampleCount; ++j) {
        position = AlignModuleOffset(position);
        if (!inside(position, SampleHeaderSize))
            return fail(LoadCheck::SampleHeaderTruncated, j, position);
        const SampleHeader header = ReadSampleHeader(image_ + position);
        if (!inside(position + SampleHeaderSize, header.dataLength))
            return fail(LoadCheck::SampleDataTruncated, j, position + SampleHeaderLengthOffset);
        position += SampleHeaderSize + header.dataLength;
    }
    layout.end = position;
    return true;
}

bool ImageChecker::check(ModuleLayout& layout) {
    std::memset(&layout, 0, sizeof layout);
    return checkHeader(layout) && checkPatternData(layout) && checkSections(layout) &&
           checkPatternRows(layout) && checkOrderList(layout) && checkSampleMaps(layout) &&
           checkSampleBlocks(layout);
}

}  // namespace

// Never inlined: in its caller (the loader) the checker's state and the layout would push the
// caller's other locals out of the range of one-byte stack offsets, which costs the program more
// bytes than the call saves.
__attribute__((noinline)) bool CheckModuleImage(const uint8_t* image, size_t size,
                                                ModuleLayout* layout, LoadError* error) {
    ModuleLayout scratch;
    LoadError failure;  // stays cleared while the checks pass
    ImageChecker checker(image, size, failure);
    const bool passed = checker.check(layout != nullptr ? *layout : scratch);
    if (error != nullptr) *error = failure;
    return passed;
}
