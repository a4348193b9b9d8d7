// The program stub's song source: the section vxexe lays into the stub's image, found through the
// PE headers the image starts with (no system call, no file read).
#include "frame/program_song.h"
#include "frame/song_section.h"
#include "memory/allocator.h"
#include "memory/unpack.h"

// The linker's symbol for the address the image is loaded at.
extern "C" const uint8_t __ImageBase[];

const char* ProgramBanner(uint32_t& length) {
    SongSection section;
    if (!FindSongSection(__ImageBase, section)) {
        length = 0;
        return nullptr;
    }
    length = section.bannerLength;
    return section.banner;
}

uint8_t* ProgramSongImage(uint32_t& size) {
    SongSection section;
    if (!FindSongSection(__ImageBase, section) || section.imageSize == 0) return nullptr;
    // Four zero bytes more, as the linked image has.
    uint8_t* image = static_cast<uint8_t*>(MemAlloc(MemZeroFill, section.imageSize + 4));
    if (image == nullptr || !Unpack(section.packed, section.packedSize, image, section.imageSize))
        return nullptr;
    size = section.imageSize;
    return image;
}
