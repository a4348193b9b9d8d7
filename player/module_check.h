#pragma once

#include <cstddef>
#include <cstdint>

#include "player/load_error.h"
#include "player/module_format.h"

// Where one length-prefixed section lies: the offset of its first byte (after the length) and its
// length in bytes.
struct ModuleSection {
    uint32_t offset;
    uint32_t length;
};

// The layout of an image that passed every check.
struct ModuleLayout {
    ModuleHeader header;
    uint32_t patternDataSize;
    uint32_t patternDataOffset;  // first raw cell, or first packed run
    uint32_t packedSize;         // 0 for raw pattern data
    uint32_t runCount;           // packed runs; 0 for raw pattern data
    ModuleSection sections[ModuleSectionCount];
    uint32_t firstSampleBlock;  // aligned offset of sample block 0 (end of the sections if none)
    uint32_t end;               // offset after the last sample block
};

// Checks an image against everything the loader and the player rely on: the header, that every
// part lies inside the size bytes, the packed runs, the counts and the tables' entries. Reads
// nothing outside the image and writes nothing into it. On success fills layout (when given) and
// returns true; otherwise fills error (when given) and returns false.
bool CheckModuleImage(const uint8_t* image, size_t size, ModuleLayout* layout, LoadError* error);
