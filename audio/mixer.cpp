/*
 * Keeps the float mix buffer and the bookkeeping for each pass. beginPass records the pass size
 * and the largest pass so far. endPass zeroes only the samples the pass used, and only when
 * written is set. reserve resizes the buffer only between passes and clears it.
 */
#include "audio/mixer.h"

#include "memory/mem_fill.h"

Mixer::Mixer()
    : sampleSize(sizeof(float)),
      passSamples(0),
      peakSamples(0),
      written(0),
      buffer(),
      amplification(0),
      interpolation(0) {
    ByteBufferInit(&buffer);
}

bool Mixer::hasBuffer() {
    return buffer.data != nullptr;
}

void Mixer::clear(uint32_t samples) {
    if (buffer.data == nullptr) return;
    uint64_t bytes = static_cast<uint64_t>(samples) * sampleSize;
    // The byte count is taken in 64 bits and capped at the buffer size: 2^30 samples of 4 bytes
    // would overflow 32 bits.
    if (bytes > buffer.size) bytes = buffer.size;
    MemFill(buffer.data, 0, static_cast<uint32_t>(bytes));
}

float* Mixer::beginPass(uint32_t frames, uint16_t channels) {
    passSamples = frames * channels;
    if (passSamples > peakSamples) peakSamples = passSamples;
    written = 0;
    return reinterpret_cast<float*>(buffer.data);
}

void Mixer::endPass() {
    if (written != 0) clear(passSamples);
    passSamples = 0;
}

Mixer::~Mixer() {
    ByteBufferRelease(&buffer);
}

void Mixer::setAmplification(int8_t value) {
    amplification = value;
}

void Mixer::setInterpolation(uint32_t value) {
    interpolation = value;
}

bool Mixer::reserve(uint32_t bytes) {
    if (passSamples != 0) return false;
    uint32_t samples = bytes / sampleSize;
    // A request below one sample still keeps one sample, as with 2 bytes and 4-byte samples.
    if (samples == 0) samples = 1;
    if (!ByteBufferResize(&buffer, samples * sampleSize)) return false;
    clear(samples);
    return true;
}
