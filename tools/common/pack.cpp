#include "tools/common/pack.h"

#include <memory>

#include "memory/pack_model.h"

namespace {

class RangeEncoder {
public:
    explicit RangeEncoder(std::vector<uint8_t>& out) : out_(out) {}

    void bit(uint16_t& p, uint32_t b) {
        const uint32_t bound = (range_ >> PackProbabilityBits) * p;
        if (b == 0) {
            range_ = bound;
            p = static_cast<uint16_t>(p + (((1u << PackProbabilityBits) - p) >> PackAdaptShift));
        } else {
            low_ += bound;
            range_ -= bound;
            p = static_cast<uint16_t>(p - (p >> PackAdaptShift));
        }
        while (range_ < PackRangeTop) {
            range_ <<= 8;
            shiftLow();
        }
    }

    void gamma(PackModel& model, uint32_t kind, uint32_t value) {
        uint32_t digits = 0;
        for (uint32_t v = value; v != 0; v >>= 1) digits++;
        for (uint32_t d = 1; d < digits; d++) bit(model.gammaPrefix[kind][d], 1);
        bit(model.gammaPrefix[kind][digits], 0);
        for (uint32_t k = digits - 1; k-- > 0;)
            bit(model.gammaBits[kind][digits][PackGammaBitContext(digits, k)], (value >> k) & 1);
    }

    void flush() {
        for (int i = 0; i < 5; i++) shiftLow();
    }

private:
    // Emits the top byte of low, holding back 0xFF bytes until a carry into them is settled.
    void shiftLow() {
        if (static_cast<uint32_t>(low_) < 0xFF000000u || (low_ >> 32) != 0) {
            const uint8_t carry = static_cast<uint8_t>(low_ >> 32);
            uint8_t pending = cache_;
            do {
                out_.push_back(static_cast<uint8_t>(pending + carry));
                pending = 0xFF;
            } while (--cacheSize_ != 0);
            cache_ = static_cast<uint8_t>(low_ >> 24);
        }
        cacheSize_++;
        low_ = (low_ & 0x00FFFFFFu) << 8;
    }

    std::vector<uint8_t>& out_;
    uint64_t low_ = 0;
    uint32_t range_ = 0xFFFFFFFFu;
    uint8_t cache_ = 0;
    uint64_t cacheSize_ = 1;
};

constexpr uint32_t MaxMatch = 273;
constexpr uint32_t MaxCandidates = 64;
constexpr uint32_t HashBits = 16;
constexpr uint32_t NoPosition = UINT32_MAX;

uint32_t Hash3(const uint8_t* p) {
    return ((uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) * 2654435761u) >> (32 - HashBits);
}

uint32_t MatchLength(const uint8_t* data, std::size_t size, std::size_t pos, uint32_t distance) {
    uint32_t n = 0;
    while (pos + n < size && n < MaxMatch && data[pos + n] == data[pos + n - distance]) n++;
    return n;
}

}  // namespace

std::vector<uint8_t> Pack(const uint8_t* data, std::size_t size) {
    std::vector<uint8_t> out;
    RangeEncoder rc(out);
    auto model = std::make_unique<PackModel>();
    model->reset();
    std::vector<uint32_t> head(1u << HashBits, NoPosition);
    std::vector<uint32_t> chain(size, NoPosition);
    auto insert = [&](std::size_t pos) {
        if (pos + PackMinMatch > size) return;
        const uint32_t h = Hash3(data + pos);
        chain[pos] = head[h];
        head[h] = static_cast<uint32_t>(pos);
    };

    std::size_t pos = 0;
    uint32_t lastDistance = 0;
    uint32_t afterMatch = 0;
    while (pos < size) {
        uint32_t bestLength = 0;
        uint32_t bestDistance = 0;
        if (lastDistance != 0 && lastDistance <= pos) {
            bestLength = MatchLength(data, size, pos, lastDistance);
            bestDistance = lastDistance;
        }
        if (pos + PackMinMatch <= size) {
            uint32_t candidate = head[Hash3(data + pos)];
            for (uint32_t tries = 0; candidate != NoPosition && tries < MaxCandidates; tries++) {
                const uint32_t distance = static_cast<uint32_t>(pos - candidate);
                const uint32_t length = MatchLength(data, size, pos, distance);
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = distance;
                }
                candidate = chain[candidate];
            }
        }
        if (bestLength >= PackMinMatch) {
            rc.bit(model->isMatch[afterMatch], 1);
            const uint32_t repeat = bestDistance == lastDistance ? 1 : 0;
            rc.bit(model->repeat, repeat);
            rc.gamma(*model, 0, bestLength - PackMinMatch + 1);
            if (repeat == 0) rc.gamma(*model, 1, bestDistance);
            for (uint32_t i = 0; i < bestLength; i++) insert(pos + i);
            pos += bestLength;
            lastDistance = bestDistance;
            afterMatch = 1;
        } else {
            rc.bit(model->isMatch[afterMatch], 0);
            const uint8_t before = pos > 0 ? data[pos - 1] : 0;
            uint32_t node = 1;
            for (int k = 7; k >= 0; k--) {
                const uint32_t b = (data[pos] >> k) & 1;
                rc.bit(model->literal[before][node], b);
                node = (node << 1) | b;
            }
            insert(pos);
            pos++;
            afterMatch = 0;
        }
    }
    rc.flush();
    return out;
}
