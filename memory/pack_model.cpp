#include "memory/pack_model.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int32_t LearningRate = 6;  // of the mixer: a weight moves by input * error * 6 / 2^16
constexpr uint32_t NewSlot = 0x80000000u;  // even odds, never updated

// Where a module image keeps its packed pattern runs: they start at RunsOffset and take as many
// bytes as the u32 at RunsOffset - 4 says, when bit 0 of the storage flags is set.
constexpr uint32_t RunsOffset = 56;
constexpr uint32_t StorageFlagsOffset = 7;
constexpr uint32_t SampleHeaderBytes = 28;
// What the present block of a module image holds.
constexpr uint32_t KindRuns = 1;
constexpr uint32_t KindSamples = 2;  // 8-bit
constexpr uint32_t KindWideSamples = 3;
// Bits of a 16-bit sample's low byte that the model predicts, from the top; the rest, close to
// noise, are coded at even odds.
constexpr uint32_t LowBitsModelled = 3;
// Context models used elsewhere, in 8-bit samples and in the low and high bytes of 16-bit ones.
constexpr uint8_t ContextCounts[4] = {PackContextCount, 4, 2, 2};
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

// The mixer's sum of inputs times weights (each product below 2^26, the sum below 2^29), and its
// training: each weight moves by (input * error) >> 16 and stays within 16 bits. The SSE2 form
// gives the same numbers.
int32_t Dot(const int16_t* inputs, const int16_t* weights) {
#if defined(__SSE2__)
    __m128i sum = _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(inputs)),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
    return _mm_cvtsi128_si32(sum);
#else
    int32_t sum = 0;
    for (uint32_t i = 0; i < PackInputCount; i++) sum += inputs[i] * weights[i];
    return sum;
#endif
}

void Train(const int16_t* inputs, int16_t* weights, int32_t error) {
#if defined(__SSE2__)
    __m128i* row = reinterpret_cast<__m128i*>(weights);
    const __m128i moves = _mm_mulhi_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(inputs)),
                                          _mm_set1_epi16(static_cast<int16_t>(error)));
    _mm_storeu_si128(row, _mm_adds_epi16(_mm_loadu_si128(row), moves));
#else
    for (uint32_t i = 0; i < PackInputCount; i++) {
        const int32_t w = weights[i] + ((inputs[i] * error) >> 16);
        weights[i] = static_cast<int16_t>(w > 32767 ? 32767 : w < -32768 ? -32768 : w);
    }
#endif
}

}  // namespace

void PackModel::reset() {
    __builtin_memset(this, 0, sizeof *this);  // slots without a tag are set up when first used
    inputs[0] = 256;                          // the bias
    for (auto& set : weights)
        for (int16_t& w : set) w = 1 << 10;
    for (uint32_t n = 0; n <= PackCountLimit; n++)
        rates[n] = static_cast<uint16_t>(65536u / (2 * n + 3));
    // Squash(2047) is 4095: every probability gets its value.
    uint32_t p = 0;
    for (int32_t x = -2047; x <= 2047; x++)
        for (const uint32_t top = Squash(x); p <= top; p++) stretch[p] = static_cast<int16_t>(x);
    nextByte(nullptr, 0);
}

void PackModel::nextByte(const uint8_t* history, uint32_t size) {
    if (size != 0) last4 = last4 << 8 | history[size - 1];
    const uint32_t c1 = last4 & 0xFF;
    // A module image with packed pattern runs is walked block by block: the runs and the five
    // sections, each after its u32 length, then the sample blocks, each after its header with the
    // length at offset 8; each block starts at a multiple of 4.
    uint32_t magic = 0;
    if (size == RunsOffset) __builtin_memcpy(&magic, history, 4);
    if (magic == ModuleMagic && (history[StorageFlagsOffset] & 1) != 0) {
        blockStart = RunsOffset - 4;
        blockHeader = 4;
    }
    if (blockHeader != 0 && size == blockStart + blockHeader) {
        uint32_t length;
        const bool sample = blockHeader == SampleHeaderBytes;
        __builtin_memcpy(&length, history + blockStart + (sample ? 8 : 0), 4);
        blockEnd = length < 0x7FFFFFFFu - size ? size + length : 0x7FFFFFFFu;
        blockKind = sample ? (history[blockStart] == 16 ? KindWideSamples : KindSamples)
                           : (blockCount == 0 ? KindRuns : 0);
        blockStart = (blockEnd + 3) & ~3u;
        if (++blockCount == 6) blockHeader = SampleHeaderBytes;
    }
    const uint32_t kind = size < blockEnd ? blockKind : 0;
    column = kind == KindRuns ? (column == PackRunSize ? 1 : column + 1) : 0;
    // Sample values: bytes, or in 16-bit samples (low byte first from a multiple of 4) the last
    // three samples, which a low byte's position completes; a high byte follows its low byte,
    // which it then knows.
    const bool samples = kind >= KindSamples;
    const uint32_t wide = kind == KindWideSamples ? 1 : 0;
    const uint32_t high = wide & size;
    if (wide != 0 && high == 0) {
        lastSamples[2] = lastSamples[1];
        lastSamples[1] = lastSamples[0];
        lastSamples[0] = static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(last4)));
    }
    const int32_t s1 = wide != 0 ? lastSamples[0] : static_cast<int32_t>(c1);
    const int32_t s2 = wide != 0 ? lastSamples[1] : static_cast<int32_t>(last4 >> 8 & 0xFF);
    const int32_t s3 = wide != 0 ? lastSamples[2] : static_cast<int32_t>(last4 >> 16 & 0xFF);
    const int32_t known = static_cast<int32_t>(high != 0 ? c1 : 0);
    const uint32_t shift = high != 0 ? 6 : 0;
    // The contexts: the next value that a line and a parabola through the last three predict
    // (coarsely: noise differs in the low bits; for a high byte, less the low byte it follows);
    // besides in 8-bit samples and elsewhere the last two bytes and the last byte; elsewhere also
    // the last four bytes and, in pattern runs, the column and the same column in the two runs
    // before (outside runs one context, which keeps its slots in the cache).
    const uint32_t values[PackContextCount] = {
        static_cast<uint32_t>(2 * s1 - s2 - known) >> shift & 0x3FC,
        static_cast<uint32_t>(3 * (s1 - s2) + s3 - known) >> shift & 0x3FC,
        last4 & 0xFFFF,
        c1,
        last4,
        column != 0
            ? column | history[size - PackRunSize] << 8 | history[size - 2 * PackRunSize] << 16
            : 0,
    };
    // 1 in 8-bit samples, 2 and 3 in the low and high bytes of 16-bit samples
    const uint32_t mode = samples ? 1 + wide + high : 0;
    group = mode != 0 ? PackRunSize + mode : column;
    contextCount = ContextCounts[mode];
    modelledBits = mode == 2 ? LowBitsModelled : 8;
    for (uint32_t i = 0; i < PackContextCount; i++) {
        hashes[i] = HashContext(values[i], i + 8 * group);
        inputs[2 + i] = 0;  // the inputs of unused context models stay 0
    }

    // The match finder's entry for the last four bytes, read before it learns this position:
    // it lies before size. It loads while the context models find their lines.
    uint32_t& entry = matchTable[HashContext(last4, PackContextCount) >> (32 - PackMatchBits)];
    __builtin_prefetch(&entry);
    findLines(0);

    // The match follows its source on through a wrong byte (a repeat with one byte changed goes
    // on at the same distance); its length counts the bytes that came true since the last miss.
    // While it is short, the last occurrence of the last four bytes takes its place where at
    // least PackMatchMinimum bytes agree there and more than agree at the match.
    if (matchPosition != 0) {
        matchLength = history[matchPosition] != c1 ? 0 : matchLength + 1;  // below size
        matchPosition++;
    }
    const uint32_t candidate = entry;
    uint32_t length = 0;
    while (matchLength < PackMatchShort && length < candidate && length < 2 * PackMatchShort &&
           history[candidate - 1 - length] == history[size - 1 - length])
        length++;
    if (length > matchLength && (length >= PackMatchMinimum || matchPosition == 0)) {
        matchLength = length;
        matchPosition = candidate;
    }
    entry = size;
    matchByte = matchPosition != 0 ? history[matchPosition] | 0x100u : 0;
    partial = 1;
    bitCount = 0;
}

void PackModel::findLines(uint32_t nibble) {
    // A low nibble's lines started to load a bit before (see update).
    for (uint32_t i = 0; i < contextCount; i++) {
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
    if (bitCount >= modelledBits) return PackEvenOdds;
    for (uint32_t i = 0; i < contextCount; i++) inputs[2 + i] = stretch[lines[i][node] >> 20];
    uint32_t expected = 0;
    uint32_t set = 0;
    if (matchByte != 0) {
        // The predicted byte's bits so far agree with partial's; its next bit is the expected one.
        expected = (matchByte >> (7 - bitCount)) & 1;
        const uint32_t length = matchLength < 15 ? matchLength : 15;
        currentMatch = &matchSlots[1 + length * 2 + expected];
        set = matchLength < 16 ? 1 : 2;
    } else {
        currentMatch = &matchSlots[0];
    }
    inputs[1] = stretch[*currentMatch >> 20];
    currentWeights = weights[(group * 3 + set) * 256 + partial];
    mixed = Squash(Dot(inputs, currentWeights) >> 12);
    return mixed;
}

void PackModel::update(uint32_t bit) {
    if (bitCount < modelledBits) {
        const int32_t error =
            (static_cast<int32_t>(bit << 12) - static_cast<int32_t>(mixed)) * LearningRate;
        Train(inputs, currentWeights, error);
        const int32_t target = bit != 0 ? 65535 : 0;
        auto learn = [&](uint32_t& slot) {
            const uint32_t count = slot & 0xFFFF;
            const int32_t p = static_cast<int32_t>(slot >> 16);
            const int32_t moved = p + (((target - p) * static_cast<int32_t>(rates[count])) >> 15);
            slot =
                static_cast<uint32_t>(moved) << 16 | (count < PackCountLimit ? count + 1 : count);
        };
        for (uint32_t i = 0; i < contextCount; i++) learn(lines[i][node]);
        learn(*currentMatch);
    }
    partial = partial * 2 + bit;
    node = node * 2 + bit;
    bitCount++;
    if ((matchByte >> (8 - bitCount)) != partial) matchByte = 0;
    if (bitCount >= modelledBits) return;
    if (bitCount == 4) findLines(partial);
}
