/*
 * Turns a LoadCheck into readable text: LoadCheckText states the rule the check enforces, and
 * LoadCheckRecordName gives the kind of record that LoadError::record indexes. The static_assert
 * stops the build when a limit in module_format.h no longer matches the number quoted in the
 * texts, so a changed limit needs its text changed with it.
 */
#include "player/load_error.h"

#include "player/module_format.h"

// The texts below quote the limits.
static_assert(MaxChannelCount == 64 && MaxPatternCount == 256 && MaxOrderCount == 255 &&
                  MaxSampleCount == 65536 && MinInitialTempo == 3 && MaxPatternRows == 255,
              "update the check texts");

// Every enumerator has its own case and there is no default, so only a value outside the
// enumeration reaches the text after the switch.
const char* LoadCheckText(LoadCheck check) {
    switch (check) {
        case LoadCheck::None:
            return "no error";
        case LoadCheck::ImageMisaligned:
            return "the image must start at a 4-byte-aligned address";
        case LoadCheck::HeaderTruncated:
            return "the image is shorter than the 48-byte header";
        case LoadCheck::BadMagic:
            return "the magic is not \"VXmu\"";
        case LoadCheck::BadVersion:
            return "formatVersion must be 1";
        case LoadCheck::BadRevision:
            return "formatRevision must be 1";
        case LoadCheck::ChannelCountRange:
            return "channelCount must be 1 to 64";
        case LoadCheck::PatternCountRange:
            return "patternCount must be 1 to 256";
        case LoadCheck::OrderCountRange:
            return "orderCount must be 1 to 255";
        case LoadCheck::SampleCountRange:
            // Unlike the other counts, this text quotes no lower bound for sampleCount.
            return "sampleCount must be at most 65536";
        case LoadCheck::InitialTempoTooLow:
            return "initialTempo must be at least 3";
        case LoadCheck::PatternSizeTruncated:
            return "the pattern data sizes lie past the end of the image";
        case LoadCheck::PatternSizeNotWholeRows:
            return "patternDataSize must be a whole number of rows";
        case LoadCheck::PatternDataTruncated:
            return "the pattern data runs past the end of the image";
        case LoadCheck::PackedRunOverflow:
            return "a packed run stores its cell past the end of the pattern data";
        case LoadCheck::SectionTruncated:
            return "a section runs past the end of the image";
        case LoadCheck::SectionTooShort:
            return "a section is shorter than its count needs";
        case LoadCheck::PatternRowsRange:
            return "a pattern must have 1 to 255 rows";
        case LoadCheck::PatternSizeMismatch:
            return "patternDataSize must equal the size of all patterns' rows";
        case LoadCheck::FirstOrderNotPattern:
            return "the first order entry must be a pattern number";
        case LoadCheck::SampleMapEntryRange:
            return "a sample map entry must be below sampleCount";
        case LoadCheck::SampleHeaderTruncated:
            return "a sample header runs past the end of the image";
        case LoadCheck::SampleDataTruncated:
            return "a sample's data runs past the end of the image";
        case LoadCheck::OutOfMemory:
            return "out of memory";
    }
    return "unknown check";
}

// Names a record kind only for checks that fault a single indexed record. For every other check
// the caller gets null and has no record index to report.
const char* LoadCheckRecordName(LoadCheck check) {
    switch (check) {
        case LoadCheck::PackedRunOverflow:
            return "packed run";
        case LoadCheck::SectionTruncated:
        case LoadCheck::SectionTooShort:
            return "section";
        case LoadCheck::PatternRowsRange:
            return "pattern";
        // A bad sample map entry is counted by the instrument that holds it, not by the sample it
        // names.
        case LoadCheck::SampleMapEntryRange:
            return "instrument";
        case LoadCheck::SampleHeaderTruncated:
        case LoadCheck::SampleDataTruncated:
            return "sample";
        // Every other check returns null, None and OutOfMemory included.
        default:
            return nullptr;
    }
}
