#include "audio/conversion_routines.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr float LowBound(uint32_t bits) { return bits == 8 ? -128.0f : -32768.0f; }
constexpr float HighBound(uint32_t bits) { return bits == 8 ? 127.0f : 32767.0f; }

// One output sample: scaled, clamped, truncated toward zero, re-centred when unsigned, stored in
// native byte order. A value that is not a number ends at the low bound. Written as selects so
// that the stereo loop below vectorises.
template <uint32_t Bits, bool Unsigned>
inline void StoreSample(uint8_t* out, float value, float gain)
{
    constexpr int32_t Offset = Unsigned ? (Bits == 8 ? 128 : 32768) : 0;
    float y = value * gain;
    y = y > LowBound(Bits) ? y : LowBound(Bits);
    y = y < HighBound(Bits) ? y : HighBound(Bits);
    int32_t stored = static_cast<int32_t>(y) + Offset;
    if constexpr (Bits == 8) {
        *out = static_cast<uint8_t>(stored);
    } else {
        uint16_t sample = static_cast<uint16_t>(stored);
        std::memcpy(out, &sample, sizeof sample);
    }
}

template <uint32_t Bits, bool Unsigned>
void ConvertSplit(const float* buffer, uint8_t* const* outputs, uint32_t count, uint32_t samples,
                  float gain)
{
    constexpr std::size_t Bytes = Bits / 8;
    if (count == 2) {
        // Stereo into two regions, the program's case: a plain loop the compiler vectorises.
        uint8_t* left = outputs[0];
        uint8_t* right = outputs[1];
        const std::size_t frames = samples / 2;
        for (std::size_t i = 0; i < frames; ++i) {
            StoreSample<Bits, Unsigned>(left + i * Bytes, buffer[2 * i], gain);
            StoreSample<Bits, Unsigned>(right + i * Bytes, buffer[2 * i + 1], gain);
        }
        if (samples % 2 != 0)
            StoreSample<Bits, Unsigned>(left + frames * Bytes, buffer[samples - 1], gain);
        return;
    }
    uint8_t* out[ConversionMaxOutputs];
    for (uint32_t c = 0; c < count; ++c)
        out[c] = outputs[c];
    uint32_t i = 0;
    // Whole frames of count values, then the values of a last partial frame.
    for (uint32_t frames = samples / count; frames > 0; --frames) {
        for (uint32_t c = 0; c < count; ++c, ++i) {
            StoreSample<Bits, Unsigned>(out[c], buffer[i], gain);
            out[c] += Bytes;
        }
    }
    for (uint32_t c = 0; i < samples; ++c, ++i)
        StoreSample<Bits, Unsigned>(out[c], buffer[i], gain);
}

template <uint32_t Bits, bool Unsigned>
void ConvertInterleaved(const float* buffer, uint8_t* output, uint32_t samples, float gain)
{
    for (uint32_t i = 0; i < samples; ++i, output += Bits / 8)
        StoreSample<Bits, Unsigned>(output, buffer[i], gain);
}

}  // namespace

const std::array<SplitConversion, ConversionRoutineCount> SplitConversions = {{
    nullptr,
    nullptr,
    &ConvertSplit<8, false>,
    &ConvertSplit<8, true>,
    &ConvertSplit<16, false>,
    &ConvertSplit<16, true>,
}};

const std::array<InterleavedConversion, ConversionRoutineCount> InterleavedConversions = {{
    nullptr,
    nullptr,
    &ConvertInterleaved<8, false>,
    &ConvertInterleaved<8, true>,
    &ConvertInterleaved<16, false>,
    &ConvertInterleaved<16, true>,
}};

uint32_t ConversionRoutineIndex(uint16_t bits, uint32_t unsignedOutput)
{
    // Only whole 8- and 16-bit samples: other widths below 24 bits would share a routine whose
    // sample size does not match theirs.
    if (bits != 8 && bits != 16)
        return ConversionRoutineCount;
    return (unsignedOutput != 0 ? 1u : 0u) + 2u * (bits / 8u);
}
