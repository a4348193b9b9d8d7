#pragma once

#include <cstdint>

// The model that the packer and Unpack share: it predicts each bit of the bytes, highest bit
// first, and a binary arithmetic coder codes the bit with that prediction. Several contexts each
// keep an adaptive probability per context (the bytes before, at several lengths; the bytes one
// cell and one 16-bit frame back, for pattern cells and 16-bit samples; the sample value a
// straight line through the last two bytes predicts), and a match model predicts the byte that
// followed the last occurrence of the recent bytes. A mixer adds the predictions in the logistic
// domain with weights that it trains as it goes.
constexpr uint32_t PackContextCount = 8;
constexpr uint32_t PackInputCount = PackContextCount + 2;  // and the match model and a bias
constexpr uint32_t PackLineBits = 14;  // lines per context model, as a power of 2
constexpr uint32_t PackLineSlots = 16;  // a tag and the 15 slots of one nibble's bit tree
constexpr uint32_t PackMatchBits = 18;                     // entries of the match finder's table
#ifndef XMO
#define XMO 6
#endif
constexpr uint32_t PackMatchOrder = XMO;   // bytes that must agree before a match predicts
constexpr uint32_t PackMatchLengths = 16;  // match lengths the match model tells apart
constexpr uint32_t PackRunSize = 9;  // bytes of a packed pattern run in a module image
constexpr uint32_t PackWeightSets = (PackRunSize + 1) * 3 * 256;

struct PackModel {
    // Probability that the next bit is 1, in 1/4096 (1 to 4095).
    uint32_t predict();
    // Learns the bit just coded.
    void update(uint32_t bit);
    // Moves to the next byte once history[size - 1] holds the byte just coded.
    void nextByte(const uint8_t* history, uint32_t size);
    void reset();
    // Points each context at its line for the nibble that follows the bits in nibble.
    void findLines(uint32_t nibble);

    // Adaptive probabilities: a 1 bit's probability in the top 16 bits, how often the slot has
    // been updated (capped) in the low bits.
    // Each context model's slots in lines of one cache line: a line holds the bit tree of one
    // nibble in one context, its first entry a tag of the context's hash.
    alignas(64) uint32_t slots[PackContextCount][(1u << PackLineBits) * PackLineSlots];
    uint32_t matchSlots[1 + PackMatchLengths * 2];  // none, then [length][expected bit]
    uint32_t matchTable[1u << PackMatchBits];  // position after the last occurrence of each hash
    int32_t weights[PackWeightSets][PackInputCount];
    int16_t stretch[4096];  // the logistic domain's value of each probability

    uint32_t hashes[PackContextCount];      // each context of the present byte
    uint32_t* lines[PackContextCount];      // each context's line for the present nibble
    uint32_t* current[PackContextCount];    // the slots predicting the present bit
    uint32_t* currentMatch;
    int32_t inputs[PackInputCount];
    int32_t* currentWeights;
    uint32_t partial;  // the present byte's bits so far, after a leading 1
    uint32_t bitCount;  // how many
    uint32_t node;      // the present nibble's bits so far, after a leading 1
    uint32_t probability;
    uint32_t matchPosition;  // position of the byte a match predicts; 0 with no match
    uint32_t matchLength;    // bytes the match predicted right since its last miss
    uint32_t matchByte;  // the predicted byte with a leading 1
    uint32_t runsEnd;    // end of a module image's packed pattern runs; 0 before it is known
    uint32_t column;     // 1 to PackRunSize: the next byte's place in its run; 0 outside runs
};

// The check that follows the coded bytes: FNV-1a over the unpacked bytes, coded as 32 bits of
// even odds.
constexpr uint32_t PackCheckStart = 2166136261u;
constexpr uint32_t PackCheckStep(uint32_t check, uint8_t byte) {
    return (check ^ byte) * 16777619u;
}
constexpr uint32_t PackEvenOdds = 2048;
