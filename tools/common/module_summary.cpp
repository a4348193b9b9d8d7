/*
 * Renders a loaded module image as a text report and turns a LoadError into a one-line message.
 * WriteModuleSummary prints the header, then each section the layout locates: channel panning, the
 * order list, pattern row counts, instruments with their envelopes, and the sample blocks. It
 * copies fixed-size records out of the image with memcpy, which needs no alignment of the source.
 * Flag words are printed in hex, with known bits named and any leftover bits grouped as unnamed.
 * Sample blocks lie one after another from firstSampleBlock, so the sample loop carries a running
 * offset.
 */
#include "tools/common/module_summary.h"

#include <cstdio>
#include <cstring>
#include <ostream>

#include "player/module_format.h"

namespace {

struct FlagName {
    uint32_t bit;
    const char* name;
};

const FlagName SongFlagNames[] = {
    {AmigaLimits, "AmigaLimits"},
    {RowTimeVolumeSlides, "RowTimeVolumeSlides"},
    {EndMarkerSkipped, "EndMarkerSkipped"},
    {TremorKeepsTimes, "TremorKeepsTimes"},
    {CentredPanningCommand, "CentredPanningCommand"},
    {LinearMode, "LinearMode"},
    {AmigaFinetuneMode, "AmigaFinetuneMode"},
};

const FlagName InstrumentFlagNames[] = {
    {InstrumentKeepsVolume, "InstrumentKeepsVolume"},
    {InstrumentReplaysNote, "InstrumentReplaysNote"},
};

// digits is the minimum width, zero-padded after "0x"; with 0, as few digits as needed are used.
// Hex(0x1F) gives "0x1f", and Hex(0x1F, 8) gives "0x0000001f".
std::string Hex(uint64_t value, int digits = 0) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%0*llx", digits, static_cast<unsigned long long>(value));
    return text;
}

template <size_t N>
std::string Flags(uint32_t value, const FlagName (&names)[N]) {
    std::string text = Hex(value, 8);
    std::string named;
    // known collects every named bit, so all set bits outside the table are reported together as
    // one hex value. A value with no bits set prints as just "0x00000000", with no parentheses.
    uint32_t known = 0;
    for (const FlagName& flag : names) {
        known |= flag.bit;
        if (value & flag.bit) named += (named.empty() ? "" : " ") + std::string(flag.name);
    }
    if (value & ~known)
        named += (named.empty() ? "" : " ") + std::string("unnamed ") + Hex(value & ~known);
    return named.empty() ? text : text + " (" + named + ")";
}

const char* PitchModeName(uint32_t songFlags) {
    // LinearMode is tested first, so it wins when both mode bits are set.
    if (songFlags & LinearMode) return "linear";
    if (songFlags & AmigaFinetuneMode) return "Amiga periods with finetune";
    return "Amiga periods";
}

uint32_t U32At(const uint8_t* image, uint64_t offset) {
    uint32_t value;
    std::memcpy(&value, image + offset, sizeof value);
    return value;
}

std::string OrderEntry(uint32_t entry) {
    if (entry == OrderSkip) return "skip";
    if (entry == OrderEnd) return "end";
    return std::to_string(entry);
}

// Runs of equal sample-map entries, e.g. "1-60: 0, 61-120: 2".
std::string SampleMapRuns(const Instrument& instrument) {
    std::string text;
    uint32_t first = 0;
    // n runs one past the last index so the final pass closes the last run. Because the n <
    // InstrumentMapNotes test comes first, that pass never reads sampleMap[InstrumentMapNotes].
    // Notes are numbered from 1 in the text while sampleMap is indexed from 0, and a run of one
    // note shows a single number.
    for (uint32_t n = 1; n <= InstrumentMapNotes; ++n) {
        if (n < InstrumentMapNotes && instrument.sampleMap[n] == instrument.sampleMap[first])
            continue;
        if (!text.empty()) text += ", ";
        text += first + 1 == n ? std::to_string(n)
                               : std::to_string(first + 1) + "-" + std::to_string(n);
        text += ": " + std::to_string(instrument.sampleMap[first]);
        first = n;
    }
    return text;
}

void WriteEnvelope(std::ostream& out, const char* name, bool on, bool sustain, bool loop,
                   const EnvelopePoint* points, uint8_t count, uint8_t sustainPoint,
                   uint8_t loopStart, uint8_t loopEnd) {
    // uint8_t fields go through unsigned{} so the stream prints them as numbers rather than as
    // characters.
    out << "    " << name << " envelope " << (on ? "on" : "off") << ", " << unsigned{count}
        << " points";
    if (sustain) out << ", sustain at point " << unsigned{sustainPoint};
    if (loop) out << ", loop points " << unsigned{loopStart} << "-" << unsigned{loopEnd};
    // The stored count can exceed the point array, so at most EnvelopePointCount points are
    // printed, while the line above still shows the stored count.
    const uint32_t shown = count < EnvelopePointCount ? count : EnvelopePointCount;
    if (shown != 0) {
        out << ":";
        for (uint32_t i = 0; i < shown; ++i)
            out << " (" << points[i].tick << "," << points[i].value << ")";
    }
    out << "\n";
}

}  // namespace

std::string DescribeLoadError(const LoadError& error) {
    std::string text = LoadCheckText(error.check);
    text += " (";
    // A check with no record name leaves out the record part and gives only the offset.
    if (const char* kind = LoadCheckRecordName(error.check))
        text += std::string(kind) + " " + std::to_string(error.record) + ", ";
    text += "offset " + Hex(error.offset) + ")";
    return text;
}

void WriteModuleSummary(const uint8_t* image, const ModuleLayout& layout, std::ostream& out) {
    const ModuleHeader& header = layout.header;
    const bool packed = (header.storageFlags & StoragePackedPatterns) != 0;
    out << "format: VXmu version " << header.formatVersion << " revision "
        << unsigned{header.formatRevision} << ", module data ends at offset " << layout.end << "\n";
    out << "patterns stored: ";
    if (packed)
        out << "packed, " << layout.runCount << " runs in " << layout.packedSize << " bytes, "
            << layout.patternDataSize << " bytes unpacked\n";
    else
        out << "raw, " << layout.patternDataSize << " bytes\n";
    out << "song flags: " << Flags(header.songFlags, SongFlagNames) << ", pitch "
        << PitchModeName(header.songFlags) << "\n";
    out << "parameter memory: A " << Hex(header.memoryMaskA, 8) << ", B "
        << Hex(header.memoryMaskB, 8) << "\n";
    out << "instrument flags: " << Flags(header.instrumentFlags, InstrumentFlagNames) << "\n";
    out << "channels: " << header.channelCount << ", patterns: " << header.patternCount
        << ", orders: " << header.orderCount << ", instruments: " << header.instrumentCount
        << ", samples: " << header.sampleCount << "\n";
    out << "start: global volume " << unsigned{header.initialGlobalVolume} << ", speed "
        << unsigned{header.initialSpeed} << ", tempo " << unsigned{header.initialTempo} << "\n";

    out << "channel panning:";
    // Channel defaults are one signed byte per channel. int{} makes each one print as a number
    // rather than a character.
    const int8_t* pans =
        reinterpret_cast<const int8_t*>(image + layout.sections[SectionChannelDefaults].offset);
    for (uint32_t i = 0; i < header.channelCount; ++i) out << " " << int{pans[i]};
    out << "\n";

    out << "order list:";
    // Order entries are 32-bit words 4 bytes apart; OrderSkip and OrderEnd print as words instead
    // of numbers.
    for (uint32_t i = 0; i < header.orderCount; ++i)
        out << " " << OrderEntry(U32At(image, layout.sections[SectionOrderList].offset + 4ull * i));
    out << "\n";

    out << "patterns:\n";
    for (uint32_t i = 0; i < header.patternCount; ++i)
        out << "  " << i << ": "
            << U32At(image, layout.sections[SectionPatternRows].offset + 4ull * i) << " rows\n";

    out << "instruments:\n";
    for (uint32_t i = 0; i < header.instrumentCount; ++i) {
        Instrument instrument;
        std::memcpy(
            &instrument,
            image + layout.sections[SectionInstruments].offset + uint64_t{i} * InstrumentSize,
            sizeof instrument);
        const uint32_t flags = instrument.envelopeFlags;
        // Instruments are numbered from 1 in the report, while patterns and samples are numbered
        // from 0.
        out << "  " << i + 1 << ": samples by note " << SampleMapRuns(instrument) << ", fade-out "
            << instrument.fadeOut << "\n";
        WriteEnvelope(out, "volume", flags & VolumeEnvelopeOn, flags & VolumeSustainOn,
                      flags & VolumeLoopOn, instrument.volumeEnvelopePoints,
                      instrument.volumePointCount, instrument.volumeSustainPoint,
                      instrument.volumeLoopStart, instrument.volumeLoopEnd);
        WriteEnvelope(out, "panning", flags & PanningEnvelopeOn, flags & PanningSustainOn,
                      flags & PanningLoopOn, instrument.panningEnvelopePoints,
                      instrument.panningPointCount, instrument.panningSustainPoint,
                      instrument.panningLoopStart, instrument.panningLoopEnd);
    }

    out << "samples:\n";
    uint32_t position = layout.firstSampleBlock;
    for (uint32_t j = 0; j < header.sampleCount; ++j) {
        // Each block starts at the first aligned offset after the previous block's header and
        // data, so the offset is aligned before each read, starting with firstSampleBlock.
        position = AlignModuleOffset(position);
        const SampleHeader block = ReadSampleHeader(image + position);
        SampleInfoRecord info;
        std::memcpy(
            &info,
            image + layout.sections[SectionSampleInfos].offset + uint64_t{j} * SampleInfoRecordSize,
            sizeof info);
        out << "  " << j << ": ";
        // A block with no data and zero bits per sample prints as empty, but its info record is
        // still printed after it.
        if (block.dataLength == 0 && block.bitsPerSample == 0) {
            out << "empty";
        } else {
            // frameBytes is bits × channels / 8, so 16-bit stereo gives 4 and 1000 data bytes show
            // as 250 frames. It is 0 when there are no channels or the product is below 8, and
            // then the frame count is left out.
            const uint32_t frameBytes = uint32_t{block.bitsPerSample} * block.channels / 8;
            out << block.bitsPerSample << "-bit, " << block.channels << " channel"
                << (block.channels == 1 ? "" : "s") << ", " << block.sampleRate << " Hz, "
                << ((block.sampleFlags & SampleHeaderSigned) ? "signed" : "unsigned")
                << (block.encoding == SampleHeaderDelta ? ", delta-coded" : "")
                << ((block.sampleFlags & SampleHeaderCopyData) ? ", copied at load" : "") << ", "
                << block.dataLength << " bytes";
            if (frameBytes != 0) out << " (" << block.dataLength / frameBytes << " frames)";
            if (block.sampleFlags & SampleHeaderLoop)
                out << ", " << ((block.sampleFlags & SampleHeaderPingPong) ? "ping-pong " : "")
                    << "loop " << block.loopStart << "-" << block.loopEnd;
        }
        out << "; volume " << unsigned{info.defaultVolume} << ", tuning " << info.initialTuning
            << ", panning " << int{info.defaultPanning} << ", relative note "
            << int{info.relativeNote} << "\n";
        // This is the unaligned end of the block; the next pass aligns it.
        position += SampleHeaderSize + block.dataLength;
    }
}
