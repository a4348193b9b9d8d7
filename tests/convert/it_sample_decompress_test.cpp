// IT-compressed sample data: hand-made blocks that take every way of changing the bit width,
// both delta stages and both sample widths; faults named with their offset; and whole samples
// of several blocks through the writer's compression.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/it_writer.h"
#include "tools/convert/byte_reader.h"
#include "tools/convert/it_sample_decompress.h"

namespace {

// One block: its byte count, then the (value, bit count) pairs, lowest bit first.
std::vector<uint8_t> Block(const std::vector<std::pair<uint32_t, unsigned>>& values) {
    std::vector<uint8_t> bits;
    unsigned used = 0;
    for (const auto& [value, count] : values) {
        for (unsigned i = 0; i < count; ++i, ++used) {
            if (used % 8 == 0) bits.push_back(0);
            bits.back() |= static_cast<uint8_t>((value >> i & 1) << (used % 8));
        }
    }
    bits.insert(bits.begin(), 2, 0);
    bits[0] = static_cast<uint8_t>((bits.size() - 2) & 0xFF);
    bits[1] = static_cast<uint8_t>((bits.size() - 2) >> 8);
    return bits;
}

struct DecodeCase {
    const char* name;
    ItCompression kind;
    std::vector<std::pair<uint32_t, unsigned>> bits;
    std::vector<int16_t> expected;
};

TEST(ItSampleDecompress, HandMadeBlocksDecode) {
    const DecodeCase cases[] = {
        // At 9 bits a value with the top bit clear is a step that wraps in 8 bits.
        {"8-bit steps at full width", {false, false}, {{5, 9}, {0xFE, 9}, {0x7F, 9}}, {5, 3, -126}},
        // 0x102 at 9 bits: width 3; 4 at 3 bits announces three bits more (6: width 8); at 8
        // bits 124..131 name widths (128: 5).
        {"8-bit width changes",
         {false, false},
         {{0x102, 9}, {3, 3}, {7, 3}, {4, 3}, {6, 3}, {16, 8}, {0xF0, 8}, {128, 8}, {31, 5}},
         {3, 2, 18, 2, 1}},
        // 0x10003 at 17 bits: width 4; 8 at 4 bits and 14: width 16.
        {"16-bit width changes",
         {true, false},
         {{1000, 17}, {0x10003, 17}, {15, 4}, {8, 4}, {14, 4}, {0xFFFE, 16}},
         {1000, 999, 997}},
        {"16-bit steps wrap in 16 bits", {true, false}, {{0xFFFF, 17}, {2, 17}}, {-1, 1}},
        {"IT 2.15 sums twice", {false, true}, {{1, 9}, {1, 9}, {1, 9}}, {1, 3, 6}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> data = Block(c.bits);
        std::vector<int16_t> out;
        const size_t end = DecompressItSample(
            data.data(), data.size(), 0, static_cast<uint32_t>(c.expected.size()), c.kind, out);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(end, data.size());
    }
}

struct FaultCase {
    const char* name;
    std::vector<uint8_t> data;
    size_t offset;  // where the data starts
    uint32_t frames;
    const char* reason;
    const char* at;
};

TEST(ItSampleDecompress, FaultsNameTheirOffset) {
    // A full first block (0x8000 values) at offset 3, and nothing after it.
    std::vector<uint8_t> oneBlock =
        Block(std::vector<std::pair<uint32_t, unsigned>>(0x8000, {1, 9}));
    oneBlock.insert(oneBlock.begin(), 3, 0);
    std::vector<uint8_t> longBlock = {0x10, 0x00, 1, 2, 3};
    const FaultCase cases[] = {
        {"a block longer than the file", longBlock, 0, 1, "block runs past the end of the file",
         "offset 0x0"},
        {"more values than the block holds", Block({{1, 9}}), 0, 2,
         "runs past the end of its block", "offset 0x2"},
        {"a width of 0", Block({{0x1FF, 9}, {0, 9}}), 0, 1, "impossible bit width", "offset 0x0"},
        {"a width above 9 for 8-bit data", Block({{0x10A, 9}, {0, 9}}), 0, 1,
         "impossible bit width", "offset 0x0"},
        {"a second block that is not there", oneBlock, 3, 0x8001, "ends before its next block",
         "offset 0x9005"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> out;
        try {
            DecompressItSample(c.data.data(), c.data.size(), c.offset, c.frames, {false, false},
                               out);
            ADD_FAILURE() << "accepted";
        } catch (const FormatError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
            EXPECT_NE(message.find(c.at), std::string::npos) << message;
        }
        EXPECT_LE(out.size(), c.frames);
    }
}

// More values than one block holds, for both widths and both delta stages.
TEST(ItSampleDecompress, WholeSamplesSpanBlocks) {
    std::mt19937 random(7);
    for (const bool sixteen : {false, true}) {
        for (const bool it215 : {false, true}) {
            SCOPED_TRACE(std::to_string(sixteen) + std::to_string(it215));
            std::vector<int16_t> values(0x8000 + 300);
            for (int16_t& v : values)
                v = static_cast<int16_t>(sixteen ? static_cast<int16_t>(random())
                                                 : static_cast<int8_t>(random()));
            const std::vector<uint8_t> data = CompressItChannel(values, sixteen, it215);
            std::vector<int16_t> out;
            EXPECT_EQ(
                DecompressItSample(data.data(), data.size(), 0,
                                   static_cast<uint32_t>(values.size()), {sixteen, it215}, out),
                data.size());
            EXPECT_EQ(out, values);
        }
    }
}

}  // namespace
