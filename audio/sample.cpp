/*
 * Sets up, delta-decodes, loops and frees a sample's PCM description and data buffer. init
 * releases any earlier buffer first, then either adopts the caller's memory, marked not owned, or
 * allocates its own. release frees only owned data before zeroing every field.
 */
#include "audio/sample.h"

#include <cstring>

#include "memory/allocator.h"
#include "memory/mem_fill.h"

bool Sample::init(uint32_t newEncoding, uint16_t newBits, uint32_t newRate, uint16_t newChannels,
                  uint32_t newLengthBytes, const void* newData, uint32_t newFlags) {
    if (newEncoding == SampleEncodingPcm && newBits != 8 && newBits != 16) return false;
    // A frame smaller than a byte has no frame count; such a description is unusable.
    if (static_cast<uint32_t>(newBits) * newChannels < 8) return false;

    release();
    bits = newBits;
    rate = newRate;
    channels = newChannels;
    lengthBytes = newLengthBytes;
    encoding = newEncoding;
    // Only the signed bit is taken from the caller's flags; SampleInitCopyData steers the choice
    // below and is not kept.
    flags = newFlags & SampleSigned;

    if (newData != nullptr && (newFlags & SampleInitCopyData) == 0) {
        // Used where it lies: delta decoding rewrites the caller's memory.
        data = static_cast<uint8_t*>(const_cast<void*>(newData));
        flags |= SampleNotOwned;
    } else if (newLengthBytes > 0) {
        data = static_cast<uint8_t*>(MemAlloc(0, newLengthBytes));
        if (data == nullptr) return false;
        // Without source data the buffer is left as MemAlloc gives it.
        if (newData != nullptr) std::memcpy(data, newData, newLengthBytes);
    }
    return true;
}

void Sample::decodeDelta() {
    if (data == nullptr || (bits != 8 && bits != 16)) return;
    // One running sum per channel, modulo 256 or 65536; 16-bit values are little-endian.
    const uint32_t width = bits / 8u;
    const uint32_t stride = width * channels;
    const uint32_t frames = frameCount();
    for (uint32_t channel = 0; channel < channels; ++channel) {
        uint32_t sum = 0;
        uint8_t* value = data + width * channel;
        for (uint32_t i = 0; i < frames; ++i, value += stride) {
            // 8-bit deltas 5 and 250 sum to 5 and 255, stored as bytes 5 and 255.
            sum += width == 2 ? value[0] | (value[1] << 8) : value[0];
            value[0] = static_cast<uint8_t>(sum);
            if (width == 2) value[1] = static_cast<uint8_t>(sum >> 8);
        }
    }
    encoding = SampleEncodingPcm;
}

void Sample::setLoop(uint32_t newLoopEnd, uint32_t newLoopStart, uint8_t pingPong) {
    if (frameBytes() == 0) return;
    if (newLoopEnd > frameCount() || newLoopStart > newLoopEnd) return;
    // Both zero turns looping off but leaves the old loop points stored.
    if (newLoopStart == 0 && newLoopEnd == 0) {
        flags &= ~(SampleLoop | SamplePingPong);
        return;
    }
    flags |= SampleLoop;
    loopStart = newLoopStart;
    loopEnd = newLoopEnd;
    // Any pingPong other than 1 leaves the flag as it was.
    if (pingPong == 1) flags |= SamplePingPong;
}

void Sample::release() {
    if (data != nullptr && (flags & SampleNotOwned) == 0) MemFree(data);
    MemFill(this, 0, sizeof *this);
}
