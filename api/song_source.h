#pragma once
// What a song's bytes are: a VXmu module as it is, or a tracker song converted to one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SongSource {
    std::vector<uint8_t> image;  // the VXmu image
    const char* format = "";     // "VXmu", "XM" or "MOD"
    std::string title;           // the tracker song's title, trailing spaces dropped; "" for VXmu
};

// False with the reason in error when the bytes are no song of a known format or the conversion
// fails. May throw std::bad_alloc.
bool ReadSongSource(const uint8_t* data, size_t size, SongSource& source, std::string& error);
