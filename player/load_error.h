#pragma once

#include <cstdint>

// Why the loader rejected a module image. Every check names the record it found at fault (its
// index, where LoadCheckRecordName gives a kind) and the image offset of the offending bytes.
enum class LoadCheck : uint8_t {
    None = 0,
    ImageMisaligned,          // the image does not start at a 4-byte-aligned address
    HeaderTruncated,          // the image is shorter than the 48-byte header
    BadMagic,                 // the first four bytes are not "VXmu"
    BadVersion,               // formatVersion is not 1
    BadRevision,              // formatRevision is not 1
    ChannelCountRange,        // channelCount outside 1..MaxChannelCount
    PatternCountRange,        // patternCount outside 1..MaxPatternCount
    OrderCountRange,          // orderCount outside 1..MaxOrderCount
    SampleCountRange,         // sampleCount above MaxSampleCount
    InitialTempoTooLow,       // initialTempo below MinInitialTempo
    PatternSizeTruncated,     // patternDataSize (or packedSize) lies past the end of the image
    PatternSizeNotWholeRows,  // patternDataSize is not a whole number of rows
    PatternDataTruncated,     // the raw cells or packed runs run past the end of the image
    PackedRunOverflow,        // a packed run stores its cell past the unpacked pattern data
    SectionTruncated,         // a section's length prefix or bytes run past the end of the image
    SectionTooShort,          // a section holds fewer bytes than its count needs
    PatternRowsRange,         // a pattern's row count outside 1..MaxPatternRows
    PatternSizeMismatch,      // patternDataSize differs from the sum of the patterns' sizes
    FirstOrderNotPattern,     // order entry 0 is not a pattern number
    SampleMapEntryRange,      // an instrument's sample map names a sample at or above sampleCount
    SampleHeaderTruncated,    // a sample block's header runs past the end of the image
    SampleDataTruncated,      // a sample block's data runs past the end of the image
    OutOfMemory,              // a block the loader needs could not be allocated
};

struct LoadError {
    LoadCheck check = LoadCheck::None;
    uint32_t record = 0;  // index of the record at fault, when LoadCheckRecordName names a kind
    uint32_t offset = 0;  // image offset of the offending bytes; 0xFFFFFFFF for any past 4 GiB
};

// What the check requires, as a short English sentence fragment.
const char* LoadCheckText(LoadCheck check);

// The kind of record that LoadError::record counts for this check ("pattern", "order entry",
// "section", ...), or null when the check concerns the module as a whole.
const char* LoadCheckRecordName(LoadCheck check);
