#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/embedded_song.h"
#include "memory/unpack.h"
#include "tools/common/pack.h"

namespace {

std::vector<uint8_t> Unpacked(const std::vector<uint8_t>& packed, std::size_t size, bool* ok) {
    std::vector<uint8_t> out(size, 0xA5);
    *ok = Unpack(packed.data(), static_cast<uint32_t>(packed.size()), out.data(),
                 static_cast<uint32_t>(size));
    return out;
}

std::vector<uint8_t> Pseudorandom(std::size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return bytes;
}

struct RoundTrip {
    const char* name;
    std::vector<uint8_t> bytes;
};

std::vector<RoundTrip> RoundTrips() {
    std::vector<RoundTrip> cases = {
        {"empty", {}},
        {"one byte", {0x7F}},
        {"shorter than a match", {1, 2}},
        {"one long run (matches that overlap what they copy)", std::vector<uint8_t>(5000, 0xEE)},
        {"incompressible", Pseudorandom(4096, 1)},
    };
    // A block repeated far away, then at the same distance again (a repeated-distance match),
    // and matches longer than the longest the packer emits in one piece.
    std::vector<uint8_t> far = Pseudorandom(300, 2);
    std::vector<uint8_t> gap = Pseudorandom(70000, 3);
    far.insert(far.end(), gap.begin(), gap.end());
    std::vector<uint8_t> again(far.begin(), far.begin() + 300);
    far.insert(far.end(), again.begin(), again.end());
    far.insert(far.end(), far.begin() + 70000, far.begin() + 70600);
    cases.push_back({"far and repeated matches", far});
    // Every byte value after every other, so that every literal context is used.
    std::vector<uint8_t> pairs;
    for (int a = 0; a < 256; a++)
        for (int b = 0; b < 256; b += 37) pairs.insert(pairs.end(), {uint8_t(a), uint8_t(b)});
    cases.push_back({"all literal contexts", pairs});
    cases.push_back(
        {"the embedded song",
         std::vector<uint8_t>(EmbeddedSongImage, EmbeddedSongImage + EmbeddedSongSize)});
    return cases;
}

TEST(Pack, UnpackRestoresEveryByte) {
    for (const RoundTrip& c : RoundTrips()) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> packed = Pack(c.bytes.data(), c.bytes.size());
        bool ok = false;
        EXPECT_EQ(Unpacked(packed, c.bytes.size(), &ok), c.bytes);
        EXPECT_TRUE(ok);
    }
}

TEST(Pack, RepeatsTakeLittleRoom) {
    const std::vector<uint8_t> run(5000, 0xEE);
    EXPECT_LT(Pack(run.data(), run.size()).size(), 40u);
    const std::vector<uint8_t> noise = Pseudorandom(4096, 1);
    EXPECT_LT(Pack(noise.data(), noise.size()).size(), 4096u + 4096u / 16);
}

TEST(Pack, DamagedStreamsAreRefused) {
    const std::vector<uint8_t> bytes = Pseudorandom(2000, 4);
    std::vector<uint8_t> source = bytes;
    source.insert(source.end(), bytes.begin(), bytes.end());
    const std::vector<uint8_t> packed = Pack(source.data(), source.size());
    bool ok = true;

    // Cut short: the decoder runs out of input before the output is full.
    Unpacked(std::vector<uint8_t>(packed.begin(), packed.begin() + packed.size() / 2),
             source.size(), &ok);
    EXPECT_FALSE(ok) << "half the stream";
    // More output asked for than was packed: the stream ends first.
    Unpacked(packed, source.size() + 100, &ok);
    EXPECT_FALSE(ok) << "a larger size";
    // A stream of all ones decodes as a match before anything was written.
    Unpacked(std::vector<uint8_t>(64, 0xFF), 100, &ok);
    EXPECT_FALSE(ok) << "a match before the start";
}

}  // namespace
