#include "memory/unpack.h"

#include "memory/pack_model.h"

namespace {

PackModel model;

// The arithmetic decoder: follows the encoder's interval and reads a byte whenever the encoder
// wrote one. Past the end of its input it reads zeros and remembers the overrun.
class BitDecoder {
public:
    BitDecoder(const uint8_t* in, uint32_t size) : in_(in), end_(in + size) {
        for (int i = 0; i < 4; i++) code_ = code_ << 8 | next();
    }

    // Decodes a bit whose probability of being 1 is p1 / 4096.
    uint32_t bit(uint32_t p1) {
        const uint32_t mid = PackSplit(low_, high_, p1);
        const uint32_t b = code_ <= mid ? 1 : 0;
        if (b != 0)
            high_ = mid;
        else
            low_ = mid + 1;
        while (((low_ ^ high_) & 0xFF000000u) == 0) {
            low_ <<= 8;
            high_ = high_ << 8 | 0xFF;
            code_ = code_ << 8 | next();
        }
        return b;
    }

    bool overrun() const { return overrun_; }

private:
    uint32_t next() {
        if (in_ == end_) {
            overrun_ = true;
            return 0;
        }
        return *in_++;
    }

    const uint8_t* in_;
    const uint8_t* end_;
    uint32_t low_ = 0;
    uint32_t high_ = 0xFFFFFFFFu;
    uint32_t code_ = 0;
    bool overrun_ = false;
};

}  // namespace

bool Unpack(const uint8_t* packed, uint32_t packedSize, uint8_t* out, uint32_t outSize) {
    model.reset();
    BitDecoder decoder(packed, packedSize);
    uint32_t check = PackCheckStart;
    for (uint32_t pos = 0; pos < outSize; pos++) {
        uint32_t byte = 1;
        while (byte < 0x100) {
            const uint32_t bit = decoder.bit(model.predict());
            model.update(bit);
            byte = byte * 2 + bit;
        }
        out[pos] = static_cast<uint8_t>(byte);
        check = PackCheckStep(check, out[pos]);
        model.nextByte(out, pos + 1);
    }
    uint32_t stored = 0;
    for (int i = 0; i < 32; i++) stored = stored * 2 + decoder.bit(PackEvenOdds);
    return stored == check && !decoder.overrun();
}
