#pragma once
// An executable-music exe: a copy of the program stub (a PE image built to find its song in
// itself) with one section more, the song section of frame/song_section.h: the banner and the
// module, packed.
#include <cstdint>
#include <string>
#include <vector>

// The largest module an exe carries: the 32-bit program unpacks it into its own address space.
constexpr uint32_t MaxExeModuleSize = 1u << 30;

// Writes into exe the stub with the song section for module and banner (text written as it is)
// appended: the section's header entry, its data at the end of the file, the image size, the
// size of initialised data and the checksum fixed. Anything after the stub's last section (a
// symbol table) is left out. False with a message in error when the stub is no PE image with room
// for one more section header, or the module is too large.
bool MakeSongExe(const std::vector<uint8_t>& stub, const std::vector<uint8_t>& module,
                 const std::string& banner, std::vector<uint8_t>& exe, std::string& error);

// The module and banner an exe made by MakeSongExe carries, the module unpacked; false with a
// message in error for any other file.
bool ExtractSongModule(const std::vector<uint8_t>& exe, std::vector<uint8_t>& module,
                       std::string& banner, std::string& error);
