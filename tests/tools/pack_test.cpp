#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/embedded_song.h"
#include "memory/unpack.h"
#include "tests/support/reference_modules.h"
#include "tools/common/file_bytes.h"
#include "tools/common/pack.h"
#include "tools/convert/convert_tracker_file.h"

namespace {

// Unpacks into a buffer with guard bytes after it, which must stay as they were; the input is
// copied into a block of its own size, so that a read past it is caught by AddressSanitizer.
std::vector<uint8_t> Unpacked(const std::vector<uint8_t>& packed, std::size_t size, bool* ok) {
    constexpr std::size_t Guard = 64;
    std::vector<uint8_t> out(size + Guard, 0xA5);
    const std::unique_ptr<uint8_t[]> in(new uint8_t[packed.size()]);
    std::copy(packed.begin(), packed.end(), in.get());
    *ok = Unpack(in.get(), static_cast<uint32_t>(packed.size()), out.data(),
                 static_cast<uint32_t>(size));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + size, out.end()),
              std::vector<uint8_t>(Guard, 0xA5))
        << "written past the output";
    out.resize(size);
    return out;
}

// A module image's start: magic, the packed-runs flag and a runs length, then runs of 9 bytes.
std::vector<uint8_t> ImageWithRuns(uint32_t runBytes, std::size_t runCount) {
    std::vector<uint8_t> image(56, 0);
    image[0] = 'V', image[1] = 'X', image[2] = 'm', image[3] = 'u', image[7] = 1;
    for (int i = 0; i < 4; i++) image[52 + i] = static_cast<uint8_t>(runBytes >> (8 * i));
    for (std::size_t r = 0; r < runCount; r++)
        image.insert(image.end(), {uint8_t(r % 3), uint8_t(1 + r % 7), 0, uint8_t(49 + r % 12), 0,
                                   uint8_t(r % 2 ? 0x8A : 0), uint8_t(r), 0, 0});
    return image;
}

void AppendU32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; i++) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A module image's blocks after its runs: five sections of 3 bytes (each padded to 4), then a
// sample block per entry of bits (8 or 16), each with its header and a length that may run past
// the image's end; the data is a slow sine with a little noise, cut off at maxData bytes.
std::vector<uint8_t> ImageWithSamples(const std::vector<std::pair<uint16_t, uint32_t>>& blocks,
                                      uint32_t maxData) {
    std::vector<uint8_t> image = ImageWithRuns(9 * 20, 20);
    for (int section = 0; section < 5; section++) {
        AppendU32(image, 3);
        image.insert(image.end(), {uint8_t(section), 7, 9, 0});
    }
    uint32_t seed = 5;
    for (const auto& [bits, length] : blocks) {
        std::vector<uint8_t> header(28, 0);
        header[0] = static_cast<uint8_t>(bits);
        for (int i = 0; i < 4; i++) header[8 + i] = static_cast<uint8_t>(length >> (8 * i));
        image.insert(image.end(), header.begin(), header.end());
        for (uint32_t n = 0; n < length && n < maxData; n += bits / 8) {
            seed = seed * 1664525u + 1013904223u;
            const int32_t value =
                static_cast<int32_t>(20000 * std::sin(n * 0.01)) + int32_t(seed >> 28);
            image.push_back(static_cast<uint8_t>(bits == 16 ? value : value >> 8));
            if (bits == 16) image.push_back(static_cast<uint8_t>(value >> 8));
        }
        while (image.size() % 4 != 0) image.push_back(0);
    }
    return image;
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
    // Pattern runs as a module image announces them: ending inside the bytes, announced past
    // their end, and a length that would run past 4 GiB.
    cases.push_back({"runs of a module image", ImageWithRuns(9 * 200, 300)});
    cases.push_back({"runs announced past the end", ImageWithRuns(0xFFFFFF00u, 50)});
    cases.push_back({"runs of an impossible length", ImageWithRuns(0xFFFFFFFFu, 50)});
    // Sample blocks of both widths, and lengths that run past the end or past 4 GiB.
    cases.push_back({"8- and 16-bit samples", ImageWithSamples({{8, 3001}, {16, 4000}}, 5000)});
    cases.push_back(
        {"samples announced past the end", ImageWithSamples({{16, 0xFFFFFF00u}}, 3000)});
    cases.push_back(
        {"samples of an impossible length", ImageWithSamples({{8, 0xFFFFFFFFu}}, 3000)});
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

// Every reference song that the converter takes, as the converter writes it.
TEST(Pack, ReferenceSongsComeBackWhole) {
    const std::string dir = ReferenceModuleDir();
    if (dir.empty()) GTEST_SKIP() << "no reference songs (../shared/ref-modules)";
    const std::vector<std::string> names = ReferenceModuleFiles(dir);
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> song;
        ASSERT_TRUE(ReadFileBytes(dir + "/" + name, song));
        const ConversionResult converted = ConvertTrackerFile(song);
        ASSERT_TRUE(converted.ok) << converted.error;
        const std::vector<uint8_t>& image = converted.image;
        const std::vector<uint8_t> packed = Pack(image.data(), image.size());
        EXPECT_LT(packed.size(), image.size());
        bool ok = false;
        EXPECT_TRUE(Unpacked(packed, image.size(), &ok) == image);
        EXPECT_TRUE(ok);
    }
}

TEST(Pack, RepeatsTakeLittleRoom) {
    const std::vector<uint8_t> run(5000, 0xEE);
    EXPECT_LT(Pack(run.data(), run.size()).size(), 40u);
    const std::vector<uint8_t> noise = Pseudorandom(4096, 1);
    EXPECT_LT(Pack(noise.data(), noise.size()).size(), 4096u + 4096u / 16);
}

// The model follows a module image's blocks and predicts 16-bit samples as values: the same
// sample block packs far smaller in an image than after a first byte that makes it no image.
TEST(Pack, WideSamplesPackSmallerInAModuleImage) {
    std::vector<uint8_t> image = ImageWithSamples({{16, 30000}}, 30000);
    const std::size_t inImage = Pack(image.data(), image.size()).size();
    image[0] = 'W';
    const std::size_t plain = Pack(image.data(), image.size()).size();
    EXPECT_LT(inImage, plain * 4 / 5) << "plain " << plain;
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
    // One byte short: the last byte of the check is missing.
    Unpacked(std::vector<uint8_t>(packed.begin(), packed.end() - 1), source.size(), &ok);
    EXPECT_FALSE(ok) << "the last byte missing";
    // Streams that no packer wrote.
    Unpacked(std::vector<uint8_t>(64, 0xFF), 100, &ok);
    EXPECT_FALSE(ok) << "all ones";
    Unpacked(std::vector<uint8_t>(), 10, &ok);
    EXPECT_FALSE(ok) << "nothing";
    // One changed bit gives other bytes, which fail the check; only in the last four bytes (the
    // rest of the coder's interval) may it leave every byte as it was.
    for (std::size_t at = 0; at < packed.size(); at += packed.size() / 7) {
        std::vector<uint8_t> damaged = packed;
        damaged[at] ^= 0x10;
        const std::vector<uint8_t> out = Unpacked(damaged, source.size(), &ok);
        if (at + 4 < packed.size())
            EXPECT_FALSE(ok) << "bit 4 changed at " << at;
        else
            EXPECT_TRUE(!ok || out == source) << "bit 4 changed at " << at;
    }
}

}  // namespace
