/*
 * Turns a ModuleContent description into a byte image. CheckContent first rejects descriptions
 * that disagree with themselves. BuildModuleImage then writes the header and the pattern cells,
 * either raw or packed into skip-count runs by PackPatternCells. After them come aligned,
 * length-prefixed sections for instruments, sample info records, pattern row counts, orders and
 * channel defaults, then one aligned header-and-data block per sample. ImageBuilder collects all
 * bytes in one vector. The ModulePattern and ModuleSample factories and InstrumentForSample make
 * common parts, and DeltaEncode gives the stored form of delta-coded samples.
 */
#include "tools/common/module_writer.h"

#include <cstring>
#include <stdexcept>

namespace {

// Compares every byte of cell with a static value-initialised cell, so a single non-zero byte
// makes the cell count as stored.
bool IsEmptyCell(const PatternCell& cell) {
    static const PatternCell empty = {};
    return std::memcmp(&cell, &empty, sizeof cell) == 0;
}

// Grows the image in one byte vector; lengths are 32-bit and padding bytes are zeros.
class ImageBuilder {
public:
    void append(const void* bytes, size_t count) {
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        image_.insert(image_.end(), p, p + count);
    }
    // Copies the value's bytes as they lie in memory, so the field has host byte order.
    void appendU32(uint32_t value) { append(&value, sizeof value); }
    void align() {
        while (image_.size() % ModuleAlignment != 0) image_.push_back(0);
    }
    // An aligned section: its length, then its bytes.
    void section(const void* bytes, size_t count) {
        // Padding comes before the length, so the length field itself starts on a ModuleAlignment
        // boundary.
        align();
        appendU32(static_cast<uint32_t>(count));
        append(bytes, count);
    }
    std::vector<uint8_t> take() { return std::move(image_); }

private:
    std::vector<uint8_t> image_;
};

}  // namespace

ModulePattern ModulePattern::Empty(uint32_t rows, uint32_t channelCount) {
    ModulePattern pattern;
    pattern.rows = rows;
    // Cells are row-major; the size_t product keeps large row × channel counts from wrapping in 32
    // bits.
    pattern.cells.assign(static_cast<size_t>(rows) * channelCount, PatternCell{});
    return pattern;
}

PatternCell& ModulePattern::cell(uint32_t row, uint32_t channel, uint32_t channelCount) {
    // Index row × channelCount + channel, e.g. row 2, channel 1 of 4 gives 9; channelCount must be
    // the one the pattern was built with, and at() throws std::out_of_range past the last cell.
    return cells.at(static_cast<size_t>(row) * channelCount + channel);
}

ModuleSample ModuleSample::Pcm8(const std::vector<int8_t>& values, uint32_t rate) {
    ModuleSample sample;
    sample.rate = rate;
    // Stores each signed value's byte as it is; bits keeps its default of 8.
    sample.data.assign(reinterpret_cast<const uint8_t*>(values.data()),
                       reinterpret_cast<const uint8_t*>(values.data()) + values.size());
    return sample;
}

ModuleSample ModuleSample::Pcm16(const std::vector<int16_t>& values, uint32_t rate) {
    ModuleSample sample;
    sample.bits = 16;
    sample.rate = rate;
    for (int16_t value : values) {
        // Little-endian, low byte first: -2 becomes 0xFFFE and is stored as 0xFE, 0xFF.
        uint16_t bits = static_cast<uint16_t>(value);
        sample.data.push_back(static_cast<uint8_t>(bits & 0xFF));
        sample.data.push_back(static_cast<uint8_t>(bits >> 8));
    }
    return sample;
}

ModuleSample ModuleSample::Empty() {
    ModuleSample sample;
    // Clears each field whose default is non-zero, so MakeSampleHeader and MakeSampleInfoRecord
    // write zeros for this sample.
    sample.defaultVolume = 0;
    sample.bits = 0;
    sample.rate = 0;
    sample.channels = 0;
    sample.signedData = false;
    return sample;
}

Instrument InstrumentForSample(uint16_t sampleIndex) {
    Instrument instrument;
    // Zeroes the whole record, padding and envelopes included; noteMap[0] stays 0 because the loop
    // below starts at note 1.
    std::memset(&instrument, 0, sizeof instrument);
    for (uint32_t note = 1; note < InstrumentMapNotes; ++note)
        instrument.noteMap[note] = static_cast<uint8_t>(note);
    for (uint16_t& entry : instrument.sampleMap) entry = sampleIndex;
    return instrument;
}

// Each run is one skip byte followed by the cell's raw bytes; empty cells after the last stored
// cell produce nothing.
std::vector<uint8_t> PackPatternCells(const std::vector<PatternCell>& cells) {
    std::vector<uint8_t> runs;
    auto emit = [&runs](uint8_t skip, const PatternCell& cell) {
        runs.push_back(skip);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&cell);
        runs.insert(runs.end(), bytes, bytes + sizeof cell);
    };
    size_t gap = 0;
    for (const PatternCell& cell : cells) {
        if (IsEmptyCell(cell)) {
            ++gap;
            continue;
        }
        // A run can pass over at most 255 cells; a longer gap stores empty cells on its way.
        while (gap > 255) {
            // A filler run covers 256 positions: 255 skipped plus its own empty cell. For example
            // a gap of 300 gives emit(255, empty), leaves 44, then emit(44, cell); a gap of
            // exactly 256 gives the filler and then skip 0.
            emit(255, PatternCell{});
            gap -= 256;
        }
        emit(static_cast<uint8_t>(gap), cell);
        gap = 0;
    }
    return runs;
}

std::vector<uint8_t> DeltaEncode(const std::vector<uint8_t>& data, uint16_t bits,
                                 uint16_t channels) {
    std::vector<uint8_t> coded = data;
    // Bit widths other than 8 or 16, or a zero frame size, return the data unchanged; bytes of a
    // trailing partial frame also stay as copied.
    const size_t frameBytes = static_cast<size_t>(bits) * channels / 8;
    if (frameBytes == 0 || (bits != 8 && bits != 16)) return coded;
    const size_t frames = data.size() / frameBytes;
    // One running difference per channel over the interleaved values of whole frames.
    for (size_t channel = 0; channel < channels; ++channel) {
        // Each channel starts from 0, so its first value is stored as itself.
        uint16_t previous = 0;
        for (size_t i = 0; i < frames; ++i) {
            if (bits == 8) {
                const size_t at = i * channels + channel;
                // Wraps modulo 256: values 5 then 3 store 5, then 0xFE.
                coded[at] = static_cast<uint8_t>(data[at] - previous);
                previous = data[at];
            } else {
                const size_t at = 2 * (i * channels + channel);
                // Reassembles the little-endian value; for example bytes 0x10, 0x00 after 0xFF,
                // 0xFF give delta 0x0011, since the subtraction wraps modulo 65536.
                const uint16_t value = static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
                const uint16_t delta = static_cast<uint16_t>(value - previous);
                coded[at] = static_cast<uint8_t>(delta & 0xFF);
                coded[at + 1] = static_cast<uint8_t>(delta >> 8);
                previous = value;
            }
        }
    }
    return coded;
}

namespace {

SampleInfoRecord MakeSampleInfoRecord(const ModuleSample& sample) {
    SampleInfoRecord record;
    std::memset(&record, 0, sizeof record);
    record.defaultVolume = sample.defaultVolume;
    record.tuning = sample.tuning;
    record.initialTuning = sample.tuning;
    // The same flag bits as the sample header, less copyData.
    record.description[0] = (sample.loop ? SampleHeaderLoop : 0) |
                            (sample.pingPong ? SampleHeaderPingPong : 0) |
                            (sample.signedData ? SampleHeaderSigned : 0);
    // The byte length of data; delta coding keeps the length, so it matches the stored block
    // either way.
    record.description[1] = static_cast<uint32_t>(sample.data.size());
    record.description[2] = sample.loopStart;
    record.description[3] = sample.loopEnd;
    record.defaultPanning = sample.defaultPanning;
    record.relativeNote = sample.relativeNote;
    return record;
}

// Only these fields are set; the rest stay zero from the memset, which is what Empty relies on for
// its all-zero header.
SampleHeader MakeSampleHeader(const ModuleSample& sample) {
    SampleHeader header;
    std::memset(&header, 0, sizeof header);
    header.bitsPerSample = sample.bits;
    header.sampleRate = sample.rate;
    header.channels = sample.channels;
    header.dataLength = static_cast<uint32_t>(sample.data.size());
    header.sampleFlags =
        (sample.loop ? SampleHeaderLoop : 0) | (sample.pingPong ? SampleHeaderPingPong : 0) |
        (sample.signedData ? SampleHeaderSigned : 0) | (sample.copyData ? SampleHeaderCopyData : 0);
    header.encoding = sample.deltaCoded ? SampleHeaderDelta : SampleHeaderPcm;
    header.loopStart = sample.loopStart;
    header.loopEnd = sample.loopEnd;
    return header;
}

void CheckContent(const ModuleContent& content) {
    for (size_t i = 0; i < content.patterns.size(); ++i) {
        const ModulePattern& pattern = content.patterns[i];
        if (pattern.cells.size() != static_cast<size_t>(pattern.rows) * content.channelCount)
            throw std::invalid_argument("pattern " + std::to_string(i) +
                                        ": cell count is not rows x channelCount");
    }
    // An empty list passes and is zero-filled in BuildModuleImage.
    if (!content.channelDefaults.empty() && content.channelDefaults.size() != content.channelCount)
        throw std::invalid_argument("channel defaults: count differs from channelCount");
    // The header's instrumentCount is 16-bit, so a larger count would be truncated.
    if (content.instruments.size() > 0xFFFF)
        throw std::invalid_argument("more than 65535 instruments");
    for (size_t i = 0; i < content.samples.size(); ++i) {
        const ModuleSample& sample = content.samples[i];
        if (sample.bits == 16 && sample.data.size() % 2 != 0)
            throw std::invalid_argument("sample " + std::to_string(i) +
                                        ": 16-bit data of an odd byte count");
    }
}

}  // namespace

std::vector<uint8_t> BuildModuleImage(const ModuleContent& content) {
    CheckContent(content);
    ImageBuilder image;

    ModuleHeader header;
    // Zeroes every header field and padding byte not set below.
    std::memset(&header, 0, sizeof header);
    header.magic = ModuleMagic;
    header.formatVersion = ModuleFormatVersion;
    header.formatRevision = ModuleFormatRevision;
    header.storageFlags = content.packed ? StoragePackedPatterns : 0;
    header.songFlags = content.songFlags;
    header.memoryMaskA = content.memoryMaskA;
    header.memoryMaskB = content.memoryMaskB;
    header.instrumentFlags = content.instrumentFlags;
    header.channelCount = content.channelCount;
    header.patternCount = static_cast<uint32_t>(content.patterns.size());
    header.orderCount = static_cast<uint32_t>(content.orders.size());
    header.sampleCount = static_cast<uint32_t>(content.samples.size());
    header.instrumentCount = static_cast<uint16_t>(content.instruments.size());
    header.initialGlobalVolume = content.initialGlobalVolume;
    header.initialSpeed = content.initialSpeed;
    header.initialTempo = content.initialTempo;
    image.append(&header, sizeof header);

    // All patterns form one cell stream; pattern boundaries are found again through the row-count
    // section.
    std::vector<PatternCell> cells;
    for (const ModulePattern& pattern : content.patterns)
        cells.insert(cells.end(), pattern.cells.begin(), pattern.cells.end());
    // In both forms the first word is the unpacked byte size; the packed form adds a second word
    // with the byte count of the runs. Neither is padded after the header.
    image.appendU32(static_cast<uint32_t>(cells.size() * sizeof(PatternCell)));
    if (content.packed) {
        std::vector<uint8_t> runs = PackPatternCells(cells);
        image.appendU32(static_cast<uint32_t>(runs.size()));
        image.append(runs.data(), runs.size());
    } else {
        image.append(cells.data(), cells.size() * sizeof(PatternCell));
    }

    // Five sections in a fixed order: instruments, sample info, row counts, orders and channel
    // defaults; an empty vector still writes its zero length.
    image.section(content.instruments.data(), content.instruments.size() * sizeof(Instrument));
    std::vector<SampleInfoRecord> infos;
    for (const ModuleSample& sample : content.samples)
        infos.push_back(MakeSampleInfoRecord(sample));
    image.section(infos.data(), infos.size() * sizeof(SampleInfoRecord));
    std::vector<uint32_t> rows;
    for (const ModulePattern& pattern : content.patterns) rows.push_back(pattern.rows);
    image.section(rows.data(), rows.size() * sizeof(uint32_t));
    image.section(content.orders.data(), content.orders.size() * sizeof(uint32_t));
    std::vector<int8_t> defaults = content.channelDefaults;
    // CheckContent allows only an empty list or exactly channelCount entries, so this resize only
    // zero-fills the empty case.
    defaults.resize(content.channelCount, 0);
    image.section(defaults.data(), defaults.size());

    for (const ModuleSample& sample : content.samples) {
        image.align();
        // Each sample block has no length prefix: it starts aligned, and its header, serialised by
        // WriteSampleHeader into SampleHeaderSize bytes, gives dataLength.
        uint8_t headerBytes[SampleHeaderSize] = {};
        WriteSampleHeader(MakeSampleHeader(sample), headerBytes);
        image.append(headerBytes, sizeof headerBytes);
        if (sample.deltaCoded) {
            // The stored bytes differ from data but keep its length.
            std::vector<uint8_t> coded = DeltaEncode(sample.data, sample.bits, sample.channels);
            image.append(coded.data(), coded.size());
        } else {
            image.append(sample.data.data(), sample.data.size());
        }
    }
    return image.take();
}
