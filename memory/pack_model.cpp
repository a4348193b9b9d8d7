#include "memory/pack_model.h"

namespace {

constexpr uint32_t LearningRate = 24;      // of the mixer, in 1/16384
constexpr int32_t WeightLimit = 1 << 19;   // keeps the mixer's products inside 31 bits
constexpr uint32_t NewSlot = 0x80000000u;  // even odds, never updated

// Where a module image keeps its packed pattern runs: they start at RunsOffset and take as many
// bytes as the u32 at RunsOffset - 4 says, when bit 0 of the storage flags is set.
constexpr uint32_t RunsOffset = 56;
constexpr uint32_t StorageFlagsOffset = 7;
// A module image's first 4 bytes, read as a little-endian u32 (as every target reads them).
constexpr uint32_t ModuleMagic = 'V' | 'X' << 8 | 'm' << 16 | 'u' << 24;

// 4096 / (1 + e^-x) for x from -8 to 8 in steps of 1/2.
constexpr int16_t Logistic[33] = {1,    2,    4,    6,    10,   17,   27,   45,   74,   120,  194,
                                  311,  488,  747,  1102, 1546, 2048, 2550, 2994, 3349, 3608, 3785,
                                  3902, 3976, 4022, 4051, 4069, 4079, 4086, 4090, 4092, 4094, 4095};

// The probability (1/4096) of a value in the logistic domain (1/256 units, -2047 to 2047).
uint32_t Squash(int32_t x) {
    if (x > 2047) x = 2047;
    if (x < -2047) x = -2047;
    const int32_t w = x & 127;
    const int32_t i = (x >> 7) + 16;
    return static_cast<uint32_t>((Logistic[i] * (128 - w) + Logistic[i + 1] * w + 64) >> 7);
}

uint32_t HashContext(uint32_t value, uint32_t model) {
    return (value + model * 0x3C6EF372u) * 0x9E3779B1u ^ model;
}

// Where a context model keeps the nibble after the bits in nibble (with a leading 1; 0 for a
// byte's first) in the context of contextHash: the line in the top bits, the tag in the low byte.
uint32_t LineHash(uint32_t contextHash, uint32_t nibble) {
    return (contextHash + nibble) * 0x2545F491u;
}

// The match finder's entry for the last eight bytes (which 0) or the last four (which 1).
uint32_t MatchHash(uint32_t last4, uint32_t last8, uint32_t which) {
    return HashContext(which == 0 ? last4 ^ last8 * 0x2F0B4A13u : last4,
                       PackContextCount + which) >>
           (32 - PackMatchBits);
}

}  // namespace

void PackModel::reset() {
    for (auto& table : slots)
        for (uint32_t& slot : table) slot = 0;  // no tag: set up when first used
    for (uint32_t& slot : matchSlots) slot = NewSlot;
    for (uint32_t& entry : matchTable) entry = 0;
    for (auto& set : weights)
        for (int32_t& w : set) w = 1 << 14;
    for (auto& row : refine)
        for (uint32_t j = 0; j < PackRefinePoints; j++)
            row[j] = static_cast<uint16_t>(Squash((static_cast<int32_t>(j) - 16) * 128) * 16);
    for (uint32_t n = 0; n <= PackCountLimit; n++)
        rates[n] = static_cast<uint16_t>(65536u / (2 * n + 3));
    uint32_t p = 0;
    for (int32_t x = -2047; x <= 2047; x++)
        for (const uint32_t top = Squash(x); p <= top; p++) stretch[p] = static_cast<int16_t>(x);
    for (; p < 4096; p++) stretch[p] = 2047;
    last4 = 0;
    last8 = 0;
    matchPosition = 0;
    matchLength = 0;
    runsEnd = 0;
    column = 0;
    nextByte(nullptr, 0);
}

void PackModel::nextByte(const uint8_t* history, uint32_t size) {
    auto back = [&](uint32_t k) -> uint32_t { return k <= size ? history[size - k] : 0; };
    if (size != 0) {
        last8 = last8 << 8 | last4 >> 24;
        last4 = last4 << 8 | history[size - 1];
    }
    const uint32_t c1 = last4 & 0xFF;
    const uint32_t c2 = last4 >> 8 & 0xFF;
    // In a module image's packed pattern runs, the column of the next byte within its run. The
    // runs' length is the little-endian u32 that the last four bytes hold there.
    uint32_t magic = 0;
    if (size == RunsOffset) __builtin_memcpy(&magic, history, 4);
    if (magic == ModuleMagic && (history[StorageFlagsOffset] & 1) != 0) {
        const uint32_t runBytes = __builtin_bswap32(last4);
        runsEnd = runBytes < 0x7FFFFFFFu ? RunsOffset + runBytes : 0x7FFFFFFFu;
    }
    column = size >= RunsOffset && size < runsEnd ? (column == PackRunSize ? 1 : column + 1) : 0;
    // None, one, two and four bytes before; for sample data, the next value that a straight
    // line and a parabola through the last values predict (coarsely: noise differs in the low
    // bits); in pattern runs, the column and the same column in the two runs before (elsewhere
    // one context, which keeps its slots in the cache).
    const uint32_t values[PackContextCount] = {
        0,
        last4 & 0xFF,
        last4 & 0xFFFF,
        last4,
        (2 * c1 - c2) & 0xFC,
        (3 * c1 - 3 * c2 + (last4 >> 16 & 0xFF)) & 0xFC,
        column != 0 ? column | back(PackRunSize) << 8 | back(2 * PackRunSize) << 16 : 0,
    };
    for (uint32_t i = 0; i < PackContextCount; i++) hashes[i] = HashContext(values[i], i);

    // Both hashes are looked up before either learns this position: every entry read lies
    // before size. The entries load while the context models find their lines.
    uint32_t* entries[2] = {&matchTable[MatchHash(last4, last8, 0)],
                            &matchTable[MatchHash(last4, last8, 1)]};
    __builtin_prefetch(entries[0]);
    __builtin_prefetch(entries[1]);
    findLines(0);

    // The match follows its source on through a wrong byte (a repeat with one byte changed goes
    // on at the same distance); its length counts the bytes that came true since the last miss.
    // While it is short, the last occurrence of the last eight or four bytes takes its place
    // where at least PackMatchMinimum bytes agree there and more than agree at the match.
    if (matchPosition != 0) {
        if (history[matchPosition] != c1)
            matchLength = 0;
        else if (matchLength < 0xFFFF)
            matchLength++;
        matchPosition++;
    }
    for (uint32_t* entry : entries) {
        const uint32_t candidate = *entry;
        uint32_t length = 0;
        while (matchLength < PackMatchShort && length < candidate && length < 2 * PackMatchShort &&
               history[candidate - 1 - length] == history[size - 1 - length])
            length++;
        if (length > matchLength && (length >= PackMatchMinimum || matchPosition == 0)) {
            matchLength = length;
            matchPosition = candidate;
        }
    }
    *entries[0] = size;
    *entries[1] = size;
    matchByte = matchPosition != 0 ? history[matchPosition] | 0x100u : 0;
    partial = 1;
    bitCount = 0;
}

void PackModel::findLines(uint32_t nibble) {
    // A low nibble's lines started to load a bit before (see update).
    for (uint32_t i = 0; i < PackContextCount; i++) {
        const uint32_t h = LineHash(hashes[i], nibble);
        uint32_t* line = &slots[i][(h >> (32 - PackLineBits)) * PackLineSlots];
        const uint32_t tag = (h & 0xFF) | 0x100;
        if (line[0] != tag) {
            line[0] = tag;
            for (uint32_t k = 1; k < PackLineSlots; k++) line[k] = NewSlot;
        }
        lines[i] = line;
    }
    node = 1;
}

uint32_t PackModel::predict() {
    for (uint32_t i = 0; i < PackContextCount; i++) {
        inputs[i] = stretch[lines[i][node] >> 20];
    }
    uint32_t expected = 0;
    uint32_t set = 0;
    if (matchByte != 0) {
        // The predicted byte's bits so far agree with partial's; its next bit is the expected one.
        expected = (matchByte >> (7 - bitCount)) & 1;
        const uint32_t length = matchLength < 12   ? matchLength
                                : matchLength < 16 ? 12
                                : matchLength < 32 ? 13
                                : matchLength < 64 ? 14
                                                   : 15;
        currentMatch = &matchSlots[1 + length * 2 + expected];
        set = matchLength < 16 ? 1 : 2;
    } else {
        currentMatch = &matchSlots[0];
    }
    inputs[PackContextCount] = stretch[*currentMatch >> 20];
    inputs[PackContextCount + 1] = 256;
    currentWeights = weights[(column * 3 + set) * 256 + partial];
    int32_t dot = 0;
    for (uint32_t i = 0; i < PackInputCount; i++) dot += (inputs[i] * currentWeights[i]) >> 8;
    mixed = Squash(dot >> 8);
    // The refinement: the mixed probability's place between two of 33 points in the logistic
    // domain, each with an adaptive probability in the context of this byte's bits so far.
    const uint32_t x = static_cast<uint32_t>(stretch[mixed] + 2048);
    const uint32_t w = x & 127;
    refineRow = refine[partial];
    refineIndex = (x >> 7) + (w >> 6);
    const uint32_t refined = (refineRow[x >> 7] * (128 - w) + refineRow[(x >> 7) + 1] * w) >> 11;
    probability = (mixed + 3 * refined + 2) >> 2;
    if (probability == 0) probability = 1;
    if (probability > 4095) probability = 4095;
    return probability;
}

void PackModel::update(uint32_t bit) {
    const int32_t error = (static_cast<int32_t>(bit << 12) - static_cast<int32_t>(mixed)) *
                          static_cast<int32_t>(LearningRate);
    for (uint32_t i = 0; i < PackInputCount; i++) {
        int32_t w = currentWeights[i] + ((inputs[i] * error) >> 14);
        currentWeights[i] = w > WeightLimit ? WeightLimit : w < -WeightLimit ? -WeightLimit : w;
    }
    const int32_t target = bit != 0 ? 65535 : 0;
    auto learn = [&](uint32_t& slot) {
        const uint32_t count = slot & 0xFFFF;
        const int32_t p = static_cast<int32_t>(slot >> 16);
        const int32_t moved = p + (((target - p) * static_cast<int32_t>(rates[count])) >> 15);
        slot = static_cast<uint32_t>(moved) << 16 | (count < PackCountLimit ? count + 1 : count);
    };
    for (uint32_t i = 0; i < PackContextCount; i++) learn(lines[i][node]);
    learn(*currentMatch);
    const int32_t point = refineRow[refineIndex];
    refineRow[refineIndex] = static_cast<uint16_t>(point + ((target - point) >> 5));
    partial = partial * 2 + bit;
    node = node * 2 + bit;
    bitCount++;
    // One bit ahead of the low nibble, the lines it may use start to load: the contexts of many
    // values seldom stay in the cache.
    if (bitCount == 3)
        for (uint32_t k = 0; k < 2 * PackContextCount; k++)
            __builtin_prefetch(&slots[k >> 1][(LineHash(hashes[k >> 1], partial * 2 + (k & 1)) >>
                                               (32 - PackLineBits)) *
                                              PackLineSlots]);
    if (bitCount == 4) findLines(partial);
    if ((matchByte >> (8 - bitCount)) != partial) matchByte = 0;
}
