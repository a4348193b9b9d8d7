#pragma once
#include <cstddef>

// The program's own song: a VXmu module image linked into the program. The block is writable
// because the player unpacks and refers to it in place; it holds EmbeddedSongSize bytes.
extern unsigned char EmbeddedSongImage[];
extern const std::size_t EmbeddedSongSize;

// Fills the block where the program stores the song packed (its size-built Windows exe); does
// nothing where the image is linked in as it is. False when the packed song is damaged.
bool UnpackEmbeddedSong();
