#pragma once
#include <cstdint>

// Where the program takes its banner and its song from: linked in with the program
// (frame/linked_program_song.cpp), or laid into the program stub's image by vxexe
// (frame/stub/image_program_song.cpp).

// The banner: lines each ended by a line feed, written as they are.
const char* ProgramBanner(uint32_t& length);
// The song's module image, unpacked where it is stored packed, in writable memory that lives as
// long as the process; null when the song is missing or damaged.
uint8_t* ProgramSongImage(uint32_t& size);
