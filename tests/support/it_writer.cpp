/*
 * Turns an ItSongPlan into the bytes of an IT module. WriteIt writes the header and the order
 * list, then a zeroed table of 32-bit offsets for instruments, samples and patterns, in that
 * order. Each slot is filled by Patch32 once its block has been appended. Sample headers first get
 * a zero data offset, which is patched when the sample data is appended after the patterns.
 * CompressItChannel packs each channel into blocks of fixed-width deltas, using the Bits writer.
 */
#include "tests/support/it_writer.h"

#include <algorithm>

#include "tests/support/byte_writer.h"

namespace {

// After flags, node count and the loop and sustain points, exactly 25 node slots follow, each a
// one-byte first value and a two-byte second value; unused slots are zero.
void Envelope(Bytes& x, const ItEnvelopePlan& e) {
    x.u8(e.flags);
    x.u8(static_cast<unsigned>(e.nodes.size()));
    x.u8(e.loopStart);
    x.u8(e.loopEnd);
    x.u8(e.sustainStart);
    x.u8(e.sustainEnd);
    for (size_t i = 0; i < 25; ++i) {
        x.u8(i < e.nodes.size() ? static_cast<uint8_t>(e.nodes[i].first) : 0);
        x.u16(i < e.nodes.size() ? e.nodes[i].second : 0);
    }
    x.u8(0);
}

// Little bit writer, lowest bit first.
struct Bits {
    std::vector<uint8_t> bytes;
    unsigned used = 0;
    // Bits go in lowest first, and a fresh zero byte is added whenever used reaches a multiple of
    // 8: put(5, 3) then put(1, 1) gives the single byte 13.
    void put(uint32_t value, unsigned count) {
        for (unsigned i = 0; i < count; ++i, ++used) {
            if (used % 8 == 0) bytes.push_back(0);
            bytes.back() |= static_cast<uint8_t>((value >> i & 1) << (used % 8));
        }
    }
};

std::vector<uint8_t> SampleData(const ItSamplePlan& s) {
    Bytes x;
    // Stereo frames hold all left values first and then all right values, so each side is one
    // contiguous half.
    const size_t sides = s.stereo ? 2 : 1, frames = s.frames.size() / sides;
    if (s.compressed) {
        for (size_t side = 0; side < sides; ++side) {
            const std::vector<int16_t> one(s.frames.begin() + side * frames,
                                           s.frames.begin() + (side + 1) * frames);
            const std::vector<uint8_t> c = CompressItChannel(one, s.sixteenBit, s.it215);
            x.b.insert(x.b.end(), c.begin(), c.end());
        }
        return x.b;
    }
    for (int16_t v : s.frames) {
        // Unsigned samples are stored with a bias, so an 8-bit value of -1 is written as 127 and
        // -128 as 0.
        const int bias = s.isSigned ? 0 : (s.sixteenBit ? 32768 : 128);
        if (s.sixteenBit) {
            x.u16(static_cast<uint16_t>(v + bias));
        } else {
            x.u8(static_cast<uint8_t>(v + bias));
        }
    }
    return x.b;
}

void PackedPattern(Bytes& x, const ItPatternPlan& p) {
    Bytes data;
    // Ready-made packed bytes are used as they are, and cells are then ignored.
    if (!p.packed.empty()) {
        data.b = p.packed;
    } else {
        // Cells are consumed while their row equals the current row, so they must be sorted by
        // ascending row.
        size_t next = 0;
        for (unsigned row = 0; row < p.rows; ++row) {
            for (; next < p.cells.size() && p.cells[next].row == row; ++next) {
                const ItCellPlan& c = p.cells[next];
                // A negative field means absent, and the mask bits are 1 for the note, 2 for the
                // instrument, 4 for the volume and 8 for the effect with its parameter.
                const uint8_t mask = (c.note >= 0 ? 1 : 0) | (c.instrument >= 0 ? 2 : 0) |
                                     (c.volume >= 0 ? 4 : 0) | (c.effect >= 0 ? 8 : 0);
                data.u8((c.channel + 1u) | 0x80);
                data.u8(mask);
                if (c.note >= 0) data.u8(static_cast<unsigned>(c.note));
                if (c.instrument >= 0) data.u8(static_cast<unsigned>(c.instrument));
                if (c.volume >= 0) data.u8(static_cast<unsigned>(c.volume));
                if (c.effect >= 0) {
                    data.u8(static_cast<unsigned>(c.effect));
                    data.u8(static_cast<unsigned>(c.param));
                }
            }
            // Every row ends with a zero byte, empty rows included.
            data.u8(0);
        }
    }
    x.u16(static_cast<unsigned>(data.b.size()));
    x.u16(p.rows);
    x.zeros(4);
    x.b.insert(x.b.end(), data.b.begin(), data.b.end());
}

// Writes v little-endian over four bytes that must already exist at offset at.
void Patch32(Bytes& x, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) x.b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

void ItInstrumentPlan::mapAll(uint8_t sample) {
    // Each of the 120 notes maps to itself and to the given sample.
    for (int n = 0; n < 120; ++n) {
        keyboard[n][0] = static_cast<uint8_t>(n);
        keyboard[n][1] = sample;
    }
}

ItSongPlan::ItSongPlan() {
    std::fill(std::begin(channelPanning), std::end(channelPanning), 32);
    std::fill(std::begin(channelVolume), std::end(channelVolume), 64);
}

std::vector<uint8_t> CompressItChannel(const std::vector<int16_t>& values, bool sixteenBit,
                                       bool it215) {
    // Blocks hold 0x8000 8-bit or 0x4000 16-bit values, each block starting again from zero.
    // Fields are 9 or 17 bits wide. For 8-bit values {10, 12}, the deltas are 10 and 2; with it215
    // the second field is 2 - 10 = -8, stored as 248.
    const size_t block = sixteenBit ? 0x4000 : 0x8000;
    const unsigned width = sixteenBit ? 17 : 9;
    const uint32_t mask = sixteenBit ? 0xFFFF : 0xFF;
    Bytes out;
    for (size_t start = 0; start < values.size(); start += block) {
        Bits bits;
        int32_t previous = 0, previousDelta = 0;
        for (size_t i = start; i < std::min(values.size(), start + block); ++i) {
            const int32_t delta = values[i] - previous;
            previous = values[i];
            // At the widest width a value with its top bit clear is one step.
            bits.put(static_cast<uint32_t>(it215 ? delta - previousDelta : delta) & mask, width);
            previousDelta = delta;
        }
        // Each block is preceded by its byte length as a 16-bit value.
        out.u16(static_cast<unsigned>(bits.bytes.size()));
        out.b.insert(out.b.end(), bits.bytes.begin(), bits.bytes.end());
    }
    return out.b;
}

std::vector<uint8_t> WriteIt(const ItSongPlan& song) {
    Bytes x;
    x.text("IMPM", 4);
    x.text("it writer", 26);
    x.u16(0x1004);
    x.u16(static_cast<unsigned>(song.orders.size()));
    x.u16(static_cast<unsigned>(song.instruments.size()));
    x.u16(static_cast<unsigned>(song.samples.size()));
    x.u16(static_cast<unsigned>(song.patterns.size()));
    x.u16(0x214);
    x.u16(song.compatibleWith);
    // Flag 0x04 is added whenever the song has instruments.
    x.u16(song.flags | (song.instruments.empty() ? 0 : 0x04));
    x.u16(0);
    x.u8(song.globalVolume);
    x.u8(song.mixVolume);
    x.u8(song.speed);
    x.u8(song.tempo);
    x.u8(128);
    x.u8(0);
    x.u16(0);
    x.u32(0);
    x.u32(0);
    for (uint8_t p : song.channelPanning) x.u8(p);
    for (uint8_t v : song.channelVolume) x.u8(v);
    for (uint8_t o : song.orders) x.u8(o);
    // The slots are filled in the same order the blocks are appended: instruments, then samples,
    // then patterns.
    const size_t table = x.b.size();
    x.zeros(4 * (song.instruments.size() + song.samples.size() + song.patterns.size()));
    size_t slot = table;

    for (const ItInstrumentPlan& in : song.instruments) {
        Patch32(x, slot, static_cast<uint32_t>(x.b.size()));
        slot += 4;
        x.text("IMPI", 4);
        x.zeros(13);
        x.u8(in.newNoteAction);
        x.u8(in.duplicateCheck);
        x.u8(in.duplicateAction);
        x.u16(in.fadeOut);
        x.u8(0);
        x.u8(60);
        x.u8(in.globalVolume);
        x.u8(in.panning);
        x.u8(in.volumeSwing);
        x.u8(in.panSwing);
        x.u16(0x214);
        x.u8(1);
        x.u8(0);
        x.text("instrument", 26);
        x.u8(in.filterCutoff);
        x.u8(in.filterResonance);
        x.zeros(4);
        for (const auto& key : in.keyboard) {
            x.u8(key[0]);
            x.u8(key[1]);
        }
        Envelope(x, in.volumeEnvelope);
        Envelope(x, in.panEnvelope);
        Envelope(x, in.pitchEnvelope);
        x.zeros(4);
    }
    // These are the offsets of each sample header's data-offset field, patched once the data's
    // position is known.
    std::vector<size_t> pointers;
    for (const ItSamplePlan& s : song.samples) {
        Patch32(x, slot, static_cast<uint32_t>(x.b.size()));
        slot += 4;
        const size_t frames = s.frames.size() / (s.stereo ? 2 : 1);
        x.text("IMPS", 4);
        x.zeros(13);
        x.u8(s.globalVolume);
        // Bit 1 is set only when the sample has frames.
        x.u8((frames ? 1 : 0) | (s.sixteenBit ? 2 : 0) | (s.stereo ? 4 : 0) |
             (s.compressed ? 8 : 0) | s.loopFlags);
        x.u8(s.volume);
        x.text("sample", 26);
        x.u8((s.isSigned ? 1 : 0) | (s.it215 ? 4 : 0));
        x.u8(s.panning);
        x.u32(static_cast<uint32_t>(frames));
        x.u32(s.loopStart);
        x.u32(s.loopEnd);
        x.u32(s.rate);
        x.u32(s.sustainStart);
        x.u32(s.sustainEnd);
        pointers.push_back(x.b.size());
        x.u32(0);
        x.zeros(4);
    }
    for (const ItPatternPlan& p : song.patterns) {
        Patch32(x, slot, static_cast<uint32_t>(x.b.size()));
        slot += 4;
        PackedPattern(x, p);
    }
    // Sample data comes last, so each header's offset points past all the patterns.
    for (size_t i = 0; i < song.samples.size(); ++i) {
        Patch32(x, pointers[i], static_cast<uint32_t>(x.b.size()));
        const std::vector<uint8_t> data = SampleData(song.samples[i]);
        x.b.insert(x.b.end(), data.begin(), data.end());
    }
    return x.b;
}
