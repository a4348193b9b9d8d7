#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/replacing_file.h"

// A 16-bit stereo WAV file written block by block as the audio is rendered: each block is
// interleaved straight into the file's little-endian bytes, so memory stays the same however long
// the recording. The header's sizes are filled in by finish; until then the file exists only
// under a temporary name (ReplacingFile).
class StereoWavStream {
public:
    // Opens the temporary file and writes a header for an empty recording.
    bool open(const std::string& path, uint32_t sampleRate, std::string& error);
    // Appends frames frames of the two channels.
    void write(const int16_t* left, const int16_t* right, uint32_t frames);
    // Writes the final sizes and puts the file in place; false with a message in error. A stream
    // that is destroyed without finishing leaves no file.
    bool finish(std::string& error);

private:
    // Requests are gathered into writes of this many frames: fewer, larger writes cost the
    // system less than one per request.
    static constexpr uint32_t BlockFrames = 65536;
    static constexpr uint32_t BytesPerFrame = 4;

    void flush();
    // A WAV data chunk's size field holds at most this many bytes.
    static constexpr uint64_t MaxDataBytes = UINT32_MAX - 36;

    ReplacingFile file_;
    uint32_t sampleRate_ = 0;
    uint64_t dataBytes_ = 0;
    std::vector<uint8_t> block_ = std::vector<uint8_t>(BlockFrames * BytesPerFrame);
    uint32_t blockFrames_ = 0;  // frames gathered in block_
};
