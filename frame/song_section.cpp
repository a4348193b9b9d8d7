/*
 * Finds the song section in a loaded PE image by reading little-endian fields byte by byte, then
 * checks the magic and that banner and packed data fit inside the section before pointing
 * SongSection into it.
 */
#include "frame/song_section.h"

namespace {

uint32_t Read16(const uint8_t* p) {
    return p[0] | p[1] << 8;
}

uint32_t Read32(const uint8_t* p) {
    return Read16(p) | Read16(p + 2) << 16;
}

bool SameName(const uint8_t* name) {
    for (int i = 0; i < 8; i++)
        if (name[i] != static_cast<uint8_t>(SongSectionName[i])) return false;
    return true;
}

}  // namespace

bool FindSongSection(const uint8_t* imageBase, SongSection& section) {
    // The DOS header names the PE header; the section table follows the optional header.
    const uint8_t* pe = imageBase + Read32(imageBase + 0x3c);
    const uint32_t sectionCount = Read16(pe + 6);
    // The PE header holds a 4-byte signature and a 20-byte file header, whose SizeOfOptionalHeader
    // at offset 20 tells where the 40-byte section entries begin.
    const uint8_t* entry = pe + 24 + Read16(pe + 20);
    for (uint32_t i = 0; i < sectionCount; i++, entry += 40) {
        if (!SameName(entry)) continue;
        const uint32_t size = Read32(entry + 8);
        const uint8_t* data = imageBase + Read32(entry + 12);
        if (size < sizeof(SongSectionHeader) || Read32(data) != SongSectionMagic) return false;
        section.imageSize = Read32(data + 4);
        section.packedSize = Read32(data + 8);
        section.bannerLength = Read32(data + 12);
        const uint32_t room = size - sizeof(SongSectionHeader);
        // The second test subtracts only after the first has passed, so room - bannerLength cannot
        // wrap; room 100 with banner 30 leaves 70 for the packed data.
        if (section.bannerLength > room || section.packedSize > room - section.bannerLength)
            return false;
        section.banner = reinterpret_cast<const char*>(data + sizeof(SongSectionHeader));
        section.packed = data + sizeof(SongSectionHeader) + section.bannerLength;
        return true;
    }
    return false;
}
