#pragma once

#include <cstdint>

// The model that the packer and Unpack share. It predicts each bit of the bytes, highest bit
// first, and a binary arithmetic coder codes the bit with that prediction. The model walks a
// module image's blocks and uses context models for what each holds; each keeps an adaptive
// probability per context and bit. In sample data: the next value that a line and a parabola
// through the last values predict, and the values before (8-bit samples as bytes, 16-bit samples
// as values, their high bytes after the low bytes they follow; only the top bits of a low byte
// are predicted, the rest being close to noise). Elsewhere: orders 1, 2 and 4 (the bytes before),
// the line and parabola through the last bytes, and in the packed pattern runs the column with the
// same column one and two runs back. A match model predicts the byte after the last occurrence of
// the last four bytes. A mixer adds the predictions in the logistic domain with weights it trains
// as it goes (one set per block kind or run column, match state and bits of the byte so far).
constexpr uint32_t PackContextCount = 6;                   // at most, outside sample data
constexpr uint32_t PackInputCount = PackContextCount + 2;  // and the match model and a bias: 8,
                                                           // the mixer's SSE2 width
constexpr uint32_t PackLineBits = 14;      // lines per context model, as a power of 2
constexpr uint32_t PackLineSlots = 16;     // a tag and the 15 slots of one nibble's bit tree
constexpr uint32_t PackCountLimit = 20;    // a slot then follows its bits at 1 / (limit + 1.5)
constexpr uint32_t PackMatchBits = 18;     // entries of the match finder's table, as a power of 2
constexpr uint32_t PackMatchShort = 32;    // a match shorter than this looks for a longer one
constexpr uint32_t PackMatchMinimum = 6;   // bytes a new match must agree on to replace one
constexpr uint32_t PackMatchLengths = 16;  // match length classes the match model tells apart
constexpr uint32_t PackRunSize = 9;        // bytes of a packed pattern run in a module image
constexpr uint32_t PackWeightSets = (PackRunSize + 4) * 3 * 256;  // [group][match state][partial]

struct PackModel {
    void reset();
    // Probability that the next bit is 1, in 1/4096 (1 to 4095).
    uint32_t predict();
    // Learns the bit that predict() was for.
    void update(uint32_t bit);
    // Moves to the next byte once history[size - 1] holds the byte just coded. Reads only
    // history[0, size).
    void nextByte(const uint8_t* history, uint32_t size);

    // Points each context model at its line for the nibble that follows the bits in nibble.
    void findLines(uint32_t nibble);

    // Adaptive probabilities: a 1 bit's probability in the top 16 bits, how often the slot has
    // been updated (up to PackCountLimit) in the low bits. A context model's slots lie in lines
    // of one cache line, each the bit tree of one nibble in one context after a tag of the
    // context's hash; a line whose tag differs is cleared for the new context.
    uint32_t slots[PackContextCount][(1u << PackLineBits) * PackLineSlots];
    // No match, then [length class][expected bit]; they start at 0, a 1 bit's probability of 0.
    uint32_t matchSlots[1 + PackMatchLengths * 2];
    uint32_t matchTable[1u << PackMatchBits];  // position after the last occurrence of each hash
    int16_t weights[PackWeightSets][PackInputCount];  // 1.0 is 4096
    int16_t stretch[4096];               // the logistic domain's value of each probability
    uint16_t rates[PackCountLimit + 1];  // 2^15 / (count + 1.5)

    uint32_t hashes[PackContextCount];  // each context of the present byte
    uint32_t* lines[PackContextCount];  // each context's line for the present nibble, whose
                                        // slot [node] predicts the present bit
    uint32_t* currentMatch;
    int16_t inputs[PackInputCount];
    int16_t* currentWeights;
    uint32_t mixed;          // the mixer's probability
    uint32_t partial;        // the present byte's bits so far, after a leading 1
    uint32_t bitCount;       // how many
    uint32_t node;           // the present nibble's bits so far, after a leading 1
    uint32_t last4;          // the last four bytes, the last in the low byte
    int32_t lastSamples[3];  // in 16-bit samples the last three, the last first
    uint32_t matchPosition;  // position of the byte the match predicts; 0 with no match
    uint32_t matchLength;    // bytes the match predicted right since its last miss
    uint32_t matchByte;      // the predicted byte with a leading 1; 0 once a bit differed
    uint32_t column;         // 1 to PackRunSize: the next byte's place in its run; 0 outside runs
    uint32_t group;          // column, or PackRunSize + 1 in 8-bit samples, + 2 and + 3 for the
                             // low and high bytes of 16-bit samples
    uint32_t contextCount;   // context models the present byte uses
    uint32_t modelledBits;   // bits of it that the model predicts, from the top
    uint32_t blockStart;     // where the module image's next block starts
    uint32_t blockHeader;    // bytes before its data; 0 outside a module image
    uint32_t blockCount;     // blocks started
    uint32_t blockEnd;       // end of the last block's data
    uint32_t blockKind;      // what it holds: 0 (sections), runs, 8- or 16-bit samples
};

// Where the arithmetic coder splits its interval [low, high] for a bit whose probability of being 1
// is p1 / 4096: a 1 takes [low, split], a 0 (split, high].
constexpr uint32_t PackSplit(uint32_t low, uint32_t high, uint32_t p1) {
    return low + ((high - low) >> 12) * p1;
}

// The check that follows the coded bytes: FNV-1a over the unpacked bytes, coded as 32 bits of
// even odds.
constexpr uint32_t PackCheckStart = 2166136261u;
constexpr uint32_t PackCheckStep(uint32_t check, uint8_t byte) {
    return (check ^ byte) * 16777619u;
}
constexpr uint32_t PackEvenOdds = 2048;
