/*
 * Builds the canonical 44-byte 16-bit PCM WAV header byte by byte. HeaderBytes stores every field
 * low byte first, so the result does not depend on the host's byte order. WavBytes16 puts that
 * header before the samples to form a whole file in memory, and Interleave builds its sample order
 * from two channels.
 */
#include "tools/common/wav_writer.h"

#include "tools/common/audio_file_format.h"

namespace {

// Writes little-endian fields and tags from the start of a byte array.
class HeaderBytes {
public:
    explicit HeaderBytes(uint8_t* out) : out_(out) {}
    // Takes a uint32_t so put32 can pass each of its 16-bit halves unchanged.
    void put16(uint32_t value) {
        *out_++ = static_cast<uint8_t>(value);
        *out_++ = static_cast<uint8_t>(value >> 8);
    }
    void put32(uint32_t value) {
        put16(value & 0xFFFF);
        put16(value >> 16);
    }
    // Copies exactly four characters, with no terminator.
    void tag(const char* tag) {
        for (int i = 0; i < 4; ++i) *out_++ = static_cast<uint8_t>(tag[i]);
    }

private:
    uint8_t* out_;
};

}  // namespace

std::array<uint8_t, WavHeaderSize> WavHeader16(uint32_t dataBytes, uint16_t channels,
                                               uint32_t sampleRate) {
    const uint32_t bytesPerSample = 2;
    std::array<uint8_t, WavHeaderSize> header{};
    HeaderBytes out(header.data());
    out.tag("RIFF");
    // The RIFF size counts everything after its own field: 36 header bytes plus the data. For
    // example, 1000 data bytes give 1036.
    out.put32(dataBytes > MaxWavDataBytes ? UINT32_MAX : 36 + dataBytes);
    out.tag("WAVE");
    out.tag("fmt ");
    out.put32(16);  // size of the PCM format record
    out.put16(1);   // PCM
    out.put16(channels);
    out.put32(sampleRate);
    // Example: stereo at 44100 Hz gives 44100 * 2 * 2 = 176400 bytes per second and 4 bytes per
    // frame.
    out.put32(sampleRate * channels * bytesPerSample);  // bytes per second
    out.put16(channels * bytesPerSample);               // bytes per frame
    out.put16(16);                                      // bits per sample
    out.tag("data");
    out.put32(dataBytes);
    return header;
}

std::vector<uint8_t> WavBytes16(const std::vector<int16_t>& interleaved, uint16_t channels,
                                uint32_t sampleRate) {
    // Two bytes per sample; for example, 1000 interleaved samples give 2000 data bytes.
    uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
    const auto header = WavHeader16(dataBytes, channels, sampleRate);
    std::vector<uint8_t> out(header.begin(), header.end());
    out.reserve(WavHeaderSize + dataBytes);
    // Low byte first, so the file is little-endian on any host.
    for (int16_t sample : interleaved) {
        out.push_back(static_cast<uint8_t>(sample));
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8));
    }
    return out;
}

std::vector<int16_t> Interleave(const std::vector<int16_t>& left,
                                const std::vector<int16_t>& right) {
    std::vector<int16_t> out;
    // The shorter channel sets the length, and the longer one's extra samples are dropped.
    size_t frames = left.size() < right.size() ? left.size() : right.size();
    out.reserve(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        out.push_back(left[i]);
        out.push_back(right[i]);
    }
    return out;
}
