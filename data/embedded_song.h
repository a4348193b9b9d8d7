#pragma once
#include <cstddef>

// The program's own song: a VXmu module image linked into the native program and the tools (the
// Windows programs carry it in a section of their image, frame/stub/). The block is writable
// because the player unpacks and refers to it in place; it holds EmbeddedSongSize bytes.
extern unsigned char EmbeddedSongImage[];
extern const std::size_t EmbeddedSongSize;
