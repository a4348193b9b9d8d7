#pragma once

#include <array>
#include <cstdint>

// Conversion routines turn the float mix buffer into output samples: each value is scaled by the
// gain, clamped to the output range, truncated toward zero and stored (re-centred for unsigned
// output) in native byte order.

// Converts samples values into count regions: value i goes to region i modulo count. The
// caller's pointers are not advanced; count is 1..ConversionMaxOutputs.
using SplitConversion = void (*)(const float* buffer, uint8_t* const* outputs, uint32_t count,
                                 uint32_t samples, float gain);

constexpr uint32_t ConversionMaxOutputs = 8;

// Index = (unsigned ? 1 : 0) + 2 x (bits / 8) for widths below 24 bits. Entries 0 and 1 (widths
// below 8 bits) are empty; 2 and 3 are 8-bit signed and unsigned, 4 and 5 16-bit.
constexpr uint32_t ConversionRoutineCount = 6;
extern const std::array<SplitConversion, ConversionRoutineCount> SplitConversions;

// The routine of table index index (2..5) with the format taken at run time: one loop for all
// formats, for builds where code size matters more than speed. The same operations as the table
// routines, so the same bits.
void ConvertAnyFormat(uint32_t index, const float* buffer, uint8_t* const* outputs, uint32_t count,
                      uint32_t samples, float gain);

// The table index for an output format; ConversionRoutineCount for widths other than 8 and 16.
uint32_t ConversionRoutineIndex(uint16_t bits, uint32_t unsignedOutput);
