/*
 * Reads the whole file into memory, checks the RIFF and WAVE tags, then walks the chunks in order.
 * A "fmt " chunk must declare 2 channels and 16 bits and supplies the rate. The first "data" chunk
 * after it is split into left and right samples, and other chunks are skipped.
 */
#include "tests/support/wav_reader.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {
// Little-endian 32-bit read; the top byte is cast first so that shifting it by 24 does not
// overflow a signed int.
uint32_t U32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
}  // namespace

bool ReadStereoWav16(const std::string& path, std::vector<int16_t>& left,
                     std::vector<int16_t>& right, uint32_t& rate, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)),
                                 std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        error = path + ": not a WAV file";
        return false;
    }
    bool haveFormat = false;
    // pos + 8 <= size keeps each chunk's 8-byte header inside the buffer; available bounds how
    // much of the body can be read.
    for (size_t pos = 12; pos + 8 <= b.size();) {
        const uint32_t size = U32(b.data() + pos + 4);
        const uint8_t* body = b.data() + pos + 8;
        const size_t available = b.size() - pos - 8;
        if (std::memcmp(b.data() + pos, "fmt ", 4) == 0 && size >= 16 && available >= 16) {
            // Offsets 2 and 14 of the format body hold the channel count and the bits per sample;
            // offset 4 holds the rate.
            if (U16(body + 2) != 2 || U16(body + 14) != 16) {
                error = path + ": not 16-bit stereo";
                return false;
            }
            rate = U32(body + 4);
            haveFormat = true;
        } else if (std::memcmp(b.data() + pos, "data", 4) == 0 && haveFormat) {
            // A size larger than the file is cut to the bytes present, at 4 bytes per frame, so 10
            // bytes give 2 frames and a partial frame is dropped.
            const size_t frames = std::min<size_t>(size, available) / 4;
            left.resize(frames);
            right.resize(frames);
            for (size_t i = 0; i < frames; ++i) {
                left[i] = static_cast<int16_t>(U16(body + 4 * i));
                right[i] = static_cast<int16_t>(U16(body + 4 * i + 2));
            }
            return true;
        }
        // Chunks are padded to even length, so a 5-byte chunk moves pos by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    error = path + ": no 16-bit stereo data chunk";
    return false;
}
