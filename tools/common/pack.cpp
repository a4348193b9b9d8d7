#include "tools/common/pack.h"

#include <memory>

#include "memory/pack_model.h"

namespace {

// The arithmetic encoder that Unpack's decoder follows: it narrows [low, high] by each bit's
// probability and writes the top byte once low and high agree on it.
class BitEncoder {
public:
    explicit BitEncoder(std::vector<uint8_t>& out) : out_(out) {}

    // Codes bit b, whose probability of being 1 is p1 / 4096.
    void bit(uint32_t p1, uint32_t b) {
        const uint32_t mid = PackSplit(low_, high_, p1);
        if (b != 0)
            high_ = mid;
        else
            low_ = mid + 1;
        while (((low_ ^ high_) & 0xFF000000u) == 0) {
            out_.push_back(static_cast<uint8_t>(high_ >> 24));
            low_ <<= 8;
            high_ = high_ << 8 | 0xFF;
        }
    }

    // Writes all of low: the decoder then reads exactly the bytes written.
    void flush() {
        for (int shift = 24; shift >= 0; shift -= 8)
            out_.push_back(static_cast<uint8_t>(low_ >> shift));
    }

private:
    std::vector<uint8_t>& out_;
    uint32_t low_ = 0;
    uint32_t high_ = 0xFFFFFFFFu;
};

}  // namespace

std::vector<uint8_t> Pack(const uint8_t* data, std::size_t size) {
    std::vector<uint8_t> out;
    BitEncoder encoder(out);
    const std::unique_ptr<PackModel> model(new PackModel);  // reset() sets every field
    model->reset();
    uint32_t check = PackCheckStart;
    for (std::size_t pos = 0; pos < size; pos++) {
        for (int k = 7; k >= 0; k--) {
            const uint32_t bit = (data[pos] >> k) & 1;
            encoder.bit(model->predict(), bit);
            model->update(bit);
        }
        check = PackCheckStep(check, data[pos]);
        model->nextByte(data, static_cast<uint32_t>(pos + 1));
    }
    for (int k = 31; k >= 0; k--) encoder.bit(PackEvenOdds, (check >> k) & 1);
    encoder.flush();
    return out;
}
