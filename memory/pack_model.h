#pragma once

#include <cstdint>

// The model that the packer and Unpack share. A packed stream is one range-coded sequence of
// binary decisions, each coded with an adaptive probability: per item, literal or match; a
// literal's eight bits, in the context of the byte before it; a match's length and distance, as
// Elias-gamma numbers with adaptive bits, or a match that repeats the last distance.
constexpr uint32_t PackProbabilityBits = 12;  // probabilities of a 0 bit, in 1/4096
constexpr uint16_t PackProbabilityHalf = 1u << (PackProbabilityBits - 1);
constexpr uint32_t PackAdaptShift = 4;       // how fast a probability follows its bits
constexpr uint32_t PackRangeTop = 1u << 24;  // the coder renormalises below this
constexpr uint32_t PackMinMatch = 3;         // shortest match
constexpr uint32_t PackMaxGammaBits = 32;

struct PackModel {
    uint16_t isMatch[2];                            // by whether the item before was a match
    uint16_t repeat;                                // a match at the last distance
    uint16_t literal[256][256];                     // [byte before][bit-tree node]
    uint16_t gammaPrefix[2][PackMaxGammaBits + 1];  // [length, distance][digits so far]
    uint16_t gammaBits[2][PackMaxGammaBits + 1]
                      [4];  // [length, distance][digits][top bits 1..3, rest]

    void reset();
};

// Context of a gamma number's mantissa bit k (counted from the lowest) when it has digits digits:
// its three top bits have one each, the lower ones share the last.
constexpr uint32_t PackGammaBitContext(uint32_t digits, uint32_t k) {
    return digits - 1 - k < 3 ? digits - 1 - k : 3;
}
