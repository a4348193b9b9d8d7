// An exe made of the program stub and a song: the section laid into a PE image, the headers fixed,
// the song found again by the stub's own look-up and by extraction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/embedded_song.h"
#include "frame/song_section.h"
#include "memory/unpack.h"
#include "tests/support/minimal_pe.h"
#include "tools/exe/pe_checksum.h"
#include "tools/exe/song_exe.h"

namespace {

// With an empty embedded song, 5000 bytes following i * i >> 3 are used instead. The header test
// below requires whichever song is used to pack smaller than its own size.
std::vector<uint8_t> Song() {
    if (EmbeddedSongSize > 0)
        return std::vector<uint8_t>(EmbeddedSongImage, EmbeddedSongImage + EmbeddedSongSize);
    std::vector<uint8_t> song(5000);
    for (size_t i = 0; i < song.size(); i++) song[i] = static_cast<uint8_t>(i * i >> 3);
    return song;
}

const std::string Banner = "\"a song\"\nby someone\n";

TEST(PeChecksum, FoldsCarriesSkipsItsFieldAndAddsTheLength) {
    const std::vector<uint8_t> small = {0x01, 0x02, 0x03};
    // Bytes are summed as 16-bit little-endian words, with an odd last byte as the low half:
    // 0x0201 + 0x03 = 0x0204, plus the length 3. The field offset 100 lies past the data, so
    // nothing is skipped.
    EXPECT_EQ(PeChecksum(small.data(), small.size(), 100), 0x0204u + 3);
    // 0xffff + 0xffff carries round to 0xffff; + 2 carries round to 2.
    const std::vector<uint8_t> carries = {0xff, 0xff, 0xff, 0xff, 0x02, 0x00};
    EXPECT_EQ(PeChecksum(carries.data(), carries.size(), 100), 0x0002u + 6);
    // The field's own bytes do not count, so writing the sum into it keeps it.
    std::vector<uint8_t> withField = {0x10, 0x00, 0xaa, 0xbb, 0xcc, 0xdd, 0x20, 0x00};
    const uint32_t sum = PeChecksum(withField.data(), withField.size(), 2);
    // With the 4 bytes at offset 2 skipped, 0x0010 + 0x0020 = 0x30, plus the length 8.
    EXPECT_EQ(sum, 0x30u + 8);
    withField[2] = 0;
    EXPECT_EQ(PeChecksum(withField.data(), withField.size(), 2), sum);
}

TEST(SongExe, LaysTheSongSectionAfterTheStubAndFixesTheHeaders) {
    const std::vector<uint8_t> stub = MinimalPe(), song = Song();
    std::vector<uint8_t> exe;
    std::string error;
    ASSERT_TRUE(MakeSongExe(stub, song, Banner, exe, error)) << error;

    // The stub as it was, then the section: whole file blocks, less than one of them padding.
    ASSERT_GT(exe.size(), stub.size());
    // Section headers are 40 bytes each, so this is the third entry, which the section count of 3
    // below allows.
    const uint32_t entry = MinimalPeSections + 2 * 40;
    // The stub's bytes from 0x200 up to its end at 0x400 come through unchanged.
    EXPECT_EQ(std::vector<uint8_t>(exe.begin() + 0x200, exe.begin() + 0x400),
              std::vector<uint8_t>(stub.begin() + 0x200, stub.end()));
    EXPECT_EQ(FileU16(exe, MinimalPeHeader + 6), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&exe[entry])), ".vxsong");
    const uint32_t virtualSize = FileU32(exe, entry + 8), rawSize = FileU32(exe, entry + 16);
    EXPECT_EQ(FileU32(exe, entry + 12), 0x3000u);  // the page after .bss
    // The song's raw data starts at 0x400, right where the stub ends.
    EXPECT_EQ(FileU32(exe, entry + 20), 0x400u);
    EXPECT_EQ(rawSize % 0x200, 0u);
    // The raw size is the virtual size rounded up to whole 0x200-byte file blocks, and the file
    // ends exactly where that data ends.
    EXPECT_LT(rawSize - virtualSize, 0x200u);
    EXPECT_EQ(exe.size(), 0x400u + rawSize);
    EXPECT_LT(virtualSize, song.size());  // packed
    EXPECT_EQ(FileU32(exe, entry + 36), 0x40000040u);
    // The optional-header field at offset 8 is set to the song section's raw size.
    EXPECT_EQ(FileU32(exe, MinimalPeOptional + 8), rawSize);
    // The image size is the section's address 0x3000 plus its virtual size rounded up to a 0x1000
    // page; a virtual size of 0x1234 gives 0x5000.
    EXPECT_EQ(FileU32(exe, MinimalPeOptional + 56),
              0x3000 + (virtualSize + 0xfff) / 0x1000 * 0x1000);
    const uint32_t checksum = FileU32(exe, MinimalPeOptional + 64);
    EXPECT_NE(checksum, 0u);
    // PeChecksum leaves out the bytes of the field at offset 64 of the optional header, so the sum
    // over the finished file must match the value stored there.
    EXPECT_EQ(checksum, PeChecksum(exe.data(), exe.size(), MinimalPeOptional + 64));
    // Everything else in the headers is the stub's.
    for (uint32_t at : {0x3cu, MinimalPeOptional + 16, MinimalPeOptional + 60, MinimalPeSections})
        EXPECT_EQ(FileU32(exe, at), FileU32(stub, at)) << at;

    // The stub's own look-up finds banner and song in the image as Windows maps it.
    const std::vector<uint8_t> image = MapPeImage(exe);
    SongSection section;
    ASSERT_TRUE(FindSongSection(image.data(), section));
    EXPECT_EQ(std::string(section.banner, section.bannerLength), Banner);
    ASSERT_EQ(section.imageSize, song.size());
    std::vector<uint8_t> unpacked(section.imageSize);
    ASSERT_TRUE(Unpack(section.packed, section.packedSize, unpacked.data(), section.imageSize));
    EXPECT_EQ(unpacked, song);
    // The stub on its own carries no song section, so the look-up must fail.
    EXPECT_FALSE(FindSongSection(MapPeImage(stub).data(), section));

    std::vector<uint8_t> extracted;
    std::string banner;
    // Extraction works from the file bytes rather than the mapped image and must return both the
    // unpacked song and the banner.
    ASSERT_TRUE(ExtractSongModule(exe, extracted, banner, error)) << error;
    EXPECT_EQ(extracted, song);
    EXPECT_EQ(banner, Banner);
}

TEST(SongExe, LeavesOutASymbolTableAfterTheSections) {
    std::vector<uint8_t> stub = MinimalPe();
    // Appends 100 bytes after the stub's sections, then points the header's symbol-table field at
    // them (offset 0x400) with a count of 5.
    stub.insert(stub.end(), 100, 0x55);
    stub[MinimalPeHeader + 12] = 0x00;  // symbol table at 0x400
    stub[MinimalPeHeader + 13] = 0x04;
    stub[MinimalPeHeader + 16] = 5;
    std::vector<uint8_t> exe;
    std::string error;
    ASSERT_TRUE(MakeSongExe(stub, Song(), Banner, exe, error)) << error;
    // Both symbol fields are cleared and the song section's raw data takes offset 0x400, so the
    // appended bytes do not survive.
    EXPECT_EQ(FileU32(exe, MinimalPeHeader + 12), 0u);
    EXPECT_EQ(FileU32(exe, MinimalPeHeader + 16), 0u);
    EXPECT_EQ(FileU32(exe, MinimalPeSections + 80 + 20), 0x400u);
}

TEST(SongExe, RefusesStubsItCannotExtend) {
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
        const char* message;
    };
    // Each case damages a fresh MinimalPe copy in one way and names a piece of the error text it
    // expects; the song and banner stay valid.
    const Case cases[] = {
        {"no MZ", [](std::vector<uint8_t>& f) { f[0] = 'X'; }, "not a Windows executable"},
        {"cut", [](std::vector<uint8_t>& f) { f.resize(0x80); }, "not a Windows executable"},
        {"PE header past the end", [](std::vector<uint8_t>& f) { f[0x3d] = 0x7f; },
         "not a Windows executable"},
        {"section table past the end", [](std::vector<uint8_t>& f) { f[MinimalPeHeader + 7] = 1; },
         "damaged"},
        {"header block full",
         [](std::vector<uint8_t>& f) {
             f[MinimalPeSections + 20] = 0x28;  // .text data right after the table
             f[MinimalPeSections + 21] = 0x01;
         },
         "no room for one more section"},
        {"a song section already there",
         [](std::vector<uint8_t>& f) {
             // Gives the second section entry the song section's name, so the stub looks as if it
             // were already extended.
             std::copy(SongSectionName, SongSectionName + 8, f.begin() + MinimalPeSections + 40);
         },
         "already carries a song"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> stub = MinimalPe();
        c.damage(stub);
        std::vector<uint8_t> exe;
        std::string error;
        EXPECT_FALSE(MakeSongExe(stub, Song(), Banner, exe, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(SongExe, ExtractionRefusesFilesNotMadeByIt) {
    std::vector<uint8_t> exe;
    std::string error, banner;
    ASSERT_TRUE(MakeSongExe(MinimalPe(), Song(), Banner, exe, error)) << error;
    // Offset 80 is the third section header, the song section, and data is its raw-data offset.
    const uint32_t entry = MinimalPeSections + 80;
    const uint32_t data = FileU32(exe, entry + 20);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* message;
    };
    std::vector<Case> cases = {
        {"the stub", MinimalPe(), "not made by vxexe"},
        {"a text file", std::vector<uint8_t>(300, 'a'), "not a Windows executable"},
        {"cut in its song", std::vector<uint8_t>(exe.begin(), exe.begin() + data + 100),
         "song section is damaged"},
        {"another magic", exe, "song section is damaged"},
        {"a packed size past the section", exe, "song section is damaged"},
        {"packed stream cut short", exe, "packed song is damaged"},
    };
    // Flipping one bit of the section's first byte spoils its magic.
    cases[3].file[data] ^= 1;
    // data + 11 is the high byte of the 32-bit packed size read at data + 8, so 0x7f makes that
    // size far larger than the section.
    cases[4].file[data + 11] = 0x7f;
    // The packed stream claims fewer bytes than it needs.
    const uint32_t packedSize = FileU32(exe, data + 8);
    // Only the low three bytes are rewritten, which halves the size only while it stays below 2^24
    // and the high byte is zero.
    cases[5].file[data + 8] = static_cast<uint8_t>(packedSize / 2);
    cases[5].file[data + 9] = static_cast<uint8_t>(packedSize / 2 >> 8);
    cases[5].file[data + 10] = static_cast<uint8_t>(packedSize / 2 >> 16);
    // Each damaged file must fail with its own message.
    for (const Case& c : cases) {
        std::vector<uint8_t> module;
        EXPECT_FALSE(ExtractSongModule(c.file, module, banner, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
