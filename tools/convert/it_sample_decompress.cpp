#include "tools/convert/it_sample_decompress.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "tools/convert/byte_reader.h"

namespace {

[[noreturn]] void Fault(const char* what, size_t offset) {
    char message[160];
    std::snprintf(message, sizeof message, "compressed sample data %s (at offset 0x%zx)", what,
                  offset);
    throw FormatError(message);
}

// The bits of one block, lowest bit of each byte first.
class BlockBits {
public:
    BlockBits(const uint8_t* data, size_t start, size_t length)
        : data_(data), start_(start), end_(start + length) {}

    uint32_t read(unsigned count) {
        uint32_t value = 0;
        for (unsigned i = 0; i < count; ++i, ++bit_) {
            const size_t byte = start_ + bit_ / 8;
            if (byte >= end_) Fault("runs past the end of its block", start_);
            value |= static_cast<uint32_t>(data_[byte] >> (bit_ % 8) & 1) << i;
        }
        return value;
    }

private:
    const uint8_t* data_;
    size_t start_, end_;
    size_t bit_ = 0;
};

// The sizes of one format: the widest value (9 or 17 bits), the bits that name a new width at
// the narrow widths, the half-span of the values that name one at the middle widths, how many
// values one block holds, and the range the running sums wrap in.
struct Widths {
    unsigned full, shortChange;
    uint32_t halfSpan, blockFrames;
    int32_t range;
};

int32_t Wrap(int32_t value, int32_t range) {
    value &= range - 1;
    return value >= range / 2 ? value - range : value;
}

void DecodeBlock(BlockBits& bits, const Widths& w, bool it215, uint32_t count, size_t blockStart,
                 std::vector<int16_t>& out) {
    unsigned width = w.full;
    int32_t first = 0, second = 0;
    for (uint32_t done = 0; done < count;) {
        if (width == 0 || width > w.full) Fault("asks for an impossible bit width", blockStart);
        uint32_t value = bits.read(width);
        if (width < 7) {
            // The one value with only the top bit set announces a new width.
            if (value == 1u << (width - 1)) {
                const unsigned next = bits.read(w.shortChange) + 1;
                width = next < width ? next : next + 1;
                continue;
            }
        } else if (width < w.full) {
            // The values just above the border name a new width.
            const uint32_t border =
                (static_cast<uint32_t>(w.range - 1) >> (w.full - width)) - w.halfSpan;
            if (value > border && value <= border + 2 * w.halfSpan) {
                const unsigned next = value - border;
                width = next < width ? next : next + 1;
                continue;
            }
        } else if (value & (1u << (w.full - 1))) {
            // At full width a set top bit carries the new width in the low byte.
            width = (value + 1) & 0xFF;
            continue;
        }
        // A value of `width` bits, sign-extended.
        int32_t delta = static_cast<int32_t>(value);
        if (width < 32 && (value >> (width - 1)) & 1) delta -= static_cast<int32_t>(1u << width);
        first = Wrap(first + delta, w.range);
        second = Wrap(second + first, w.range);
        out.push_back(static_cast<int16_t>(it215 ? second : first));
        ++done;
    }
}

}  // namespace

size_t DecompressItSample(const uint8_t* data, size_t size, size_t offset, uint32_t frames,
                          ItCompression kind, std::vector<int16_t>& out) {
    const Widths w =
        kind.sixteenBit ? Widths{17, 4, 8, 0x4000, 65536} : Widths{9, 3, 4, 0x8000, 256};
    for (uint32_t left = frames; left > 0;) {
        if (offset > size || size - offset < 2) Fault("ends before its next block", offset);
        const size_t length = data[offset] | data[offset + 1] << 8;
        const size_t start = offset + 2;
        if (length > size - start) Fault("block runs past the end of the file", offset);
        const uint32_t count = std::min(left, w.blockFrames);
        BlockBits bits(data, start, length);
        DecodeBlock(bits, w, kind.it215, count, offset, out);
        left -= count;
        offset = start + length;
    }
    return offset;
}
