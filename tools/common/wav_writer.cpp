#include "tools/common/wav_writer.h"

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

std::vector<uint8_t> WavBytes16(const std::vector<int16_t>& interleaved, uint16_t channels,
                                uint32_t sampleRate) {
    const uint32_t bytesPerSample = 2;
    uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * bytesPerSample);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);  // size of the PCM format record
    Put16(out, 1);   // PCM
    Put16(out, channels);
    Put32(out, sampleRate);
    Put32(out, sampleRate * channels * bytesPerSample);  // bytes per second
    Put16(out, channels * bytesPerSample);               // bytes per frame
    Put16(out, 16);                                      // bits per sample
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (int16_t sample : interleaved) Put16(out, static_cast<uint16_t>(sample));
    return out;
}

std::vector<int16_t> Interleave(const std::vector<int16_t>& left, const std::vector<int16_t>& right) {
    std::vector<int16_t> out;
    size_t frames = left.size() < right.size() ? left.size() : right.size();
    out.reserve(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        out.push_back(left[i]);
        out.push_back(right[i]);
    }
    return out;
}
