#include "memory/unpack.h"

#include "memory/pack_model.h"

namespace {

PackModel model;

class RangeDecoder {
public:
    RangeDecoder(const uint8_t* in, uint32_t size) : in_(in), end_(in + size) {
        // The first byte is the encoder's initial carry byte, always 0.
        for (int i = 0; i < 5; i++) code_ = (code_ << 8) | next();
    }

    uint32_t bit(uint16_t& p) {
        const uint32_t bound = (range_ >> PackProbabilityBits) * p;
        uint32_t b;
        if (code_ < bound) {
            range_ = bound;
            p = static_cast<uint16_t>(p + (((1u << PackProbabilityBits) - p) >> PackAdaptShift));
            b = 0;
        } else {
            code_ -= bound;
            range_ -= bound;
            p = static_cast<uint16_t>(p - (p >> PackAdaptShift));
            b = 1;
        }
        while (range_ < PackRangeTop) {
            range_ <<= 8;
            code_ = (code_ << 8) | next();
        }
        return b;
    }

    // An Elias-gamma number (at least 1) of kind 0 (length) or 1 (distance); 0 when damaged.
    uint32_t gamma(uint32_t kind) {
        uint32_t digits = 1;
        while (bit(model.gammaPrefix[kind][digits]) != 0)
            if (++digits > PackMaxGammaBits) return 0;
        uint32_t value = 1;
        for (uint32_t k = digits - 1; k-- > 0;)
            value =
                (value << 1) | bit(model.gammaBits[kind][digits][PackGammaBitContext(digits, k)]);
        return value;
    }

    bool overrun() const { return overrun_; }

private:
    uint8_t next() {
        if (in_ == end_) {
            overrun_ = true;
            return 0;
        }
        return *in_++;
    }

    const uint8_t* in_;
    const uint8_t* end_;
    uint32_t range_ = 0xFFFFFFFFu;
    uint32_t code_ = 0;
    bool overrun_ = false;
};

}  // namespace

bool Unpack(const uint8_t* packed, uint32_t packedSize, uint8_t* out, uint32_t outSize) {
    model.reset();
    RangeDecoder rc(packed, packedSize);
    uint32_t pos = 0;
    uint32_t lastDistance = 0;
    uint32_t afterMatch = 0;
    while (pos < outSize && !rc.overrun()) {
        const uint8_t before = pos > 0 ? out[pos - 1] : 0;
        if (rc.bit(model.isMatch[afterMatch]) == 0) {
            uint32_t node = 1;
            while (node < 256) node = (node << 1) | rc.bit(model.literal[before][node]);
            out[pos++] = static_cast<uint8_t>(node);
            afterMatch = 0;
            continue;
        }
        const uint32_t repeat = rc.bit(model.repeat);
        const uint32_t length = rc.gamma(0) + PackMinMatch - 1;
        const uint32_t distance = repeat != 0 ? lastDistance : rc.gamma(1);
        if (length < PackMinMatch || distance == 0 || distance > pos || length > outSize - pos)
            return false;
        for (uint32_t i = 0; i < length; i++, pos++) out[pos] = out[pos - distance];
        lastDistance = distance;
        afterMatch = 1;
    }
    return pos == outSize && !rc.overrun();
}
