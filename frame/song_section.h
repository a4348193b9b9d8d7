#pragma once
#include <cstdint>

// The section vxexe lays into a copy of the program stub: the banner and the packed song. It is
// the image's section named SongSectionName and begins with a SongSectionHeader, followed by
// bannerLength banner bytes, then packedSize bytes of the packed module (memory/unpack.h), which
// unpack to imageSize bytes. All fields little-endian.
constexpr char SongSectionName[8] = {'.', 'v', 'x', 's', 'o', 'n', 'g', 0};
constexpr uint32_t SongSectionMagic = 0x78655856;  // "VXex"

struct SongSectionHeader {
    uint32_t magic;
    uint32_t imageSize;
    uint32_t packedSize;
    uint32_t bannerLength;
};

// A song section found in a loaded image.
struct SongSection {
    const char* banner;
    uint32_t bannerLength;
    const uint8_t* packed;
    uint32_t packedSize;
    uint32_t imageSize;
};

// Walks the PE headers of the image loaded at imageBase (its sections at their virtual addresses)
// to the song section. False when the image has none or its header does not fit the section.
bool FindSongSection(const uint8_t* imageBase, SongSection& section);
