#include "tools/common/pack.h"

#include <algorithm>
#include <cmath>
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
constexpr uint32_t MaxCandidates = 256;
constexpr uint32_t HashBits = 16;
constexpr uint32_t NoPosition = UINT32_MAX;
// How far one parse looks ahead before it commits its choices.
constexpr uint32_t ParseWindow = 1024;

uint32_t Hash3(const uint8_t* p) {
    return ((uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) * 2654435761u) >> (32 - HashBits);
}

uint32_t MatchLength(const uint8_t* data, std::size_t size, std::size_t pos, uint32_t distance) {
    uint32_t n = 0;
    while (pos + n < size && n < MaxMatch && data[pos + n] == data[pos + n - distance]) n++;
    return n;
}

// What coding a bit costs under the model's present probabilities, in bits.
class Prices {
public:
    Prices() {
        for (uint32_t p = 1; p < (1u << PackProbabilityBits); p++)
            bits_[p] = -std::log2(double(p) / (1u << PackProbabilityBits));
        bits_[0] = bits_[1];
    }

    double bit(uint16_t p, uint32_t b) const {
        return bits_[b == 0 ? p : (1u << PackProbabilityBits) - p];
    }

    double gamma(const PackModel& model, uint32_t kind, uint32_t value) const {
        uint32_t digits = 0;
        for (uint32_t v = value; v != 0; v >>= 1) digits++;
        double cost = bit(model.gammaPrefix[kind][digits], 0);
        for (uint32_t d = 1; d < digits; d++) cost += bit(model.gammaPrefix[kind][d], 1);
        for (uint32_t k = digits - 1; k-- > 0;)
            cost += bit(model.gammaBits[kind][digits][PackGammaBitContext(digits, k)],
                        (value >> k) & 1);
        return cost;
    }

    double literal(const PackModel& model, uint8_t before, uint8_t value) const {
        double cost = 0;
        uint32_t node = 1;
        for (int k = 7; k >= 0; k--) {
            const uint32_t b = (value >> k) & 1;
            cost += bit(model.literal[before][node], b);
            node = (node << 1) | b;
        }
        return cost;
    }

private:
    double bits_[1u << PackProbabilityBits];
};

// Candidate matches at every position, from a hash chain over everything before it.
class MatchFinder {
public:
    MatchFinder(const uint8_t* data, std::size_t size)
        : data_(data), size_(size), head_(1u << HashBits, NoPosition), chain_(size, NoPosition) {}

    // The longest match at pos for each length: best[l] is the nearest distance that gives at
    // least l bytes (0 where none does). Returns the longest length found. Inserts pos.
    uint32_t find(std::size_t pos, std::vector<uint32_t>& best) {
        uint32_t longest = 0;
        if (pos + PackMinMatch <= size_) {
            const uint32_t h = Hash3(data_ + pos);
            uint32_t candidate = head_[h];
            for (uint32_t tries = 0; candidate != NoPosition && tries < MaxCandidates; tries++) {
                const uint32_t distance = static_cast<uint32_t>(pos - candidate);
                const uint32_t length = MatchLength(data_, size_, pos, distance);
                // Nearer candidates come first: a farther one counts only where it is longer.
                for (uint32_t l = longest + 1; l <= length; l++) best[l] = distance;
                if (length > longest) longest = length;
                candidate = chain_[candidate];
            }
            chain_[pos] = head_[h];
            head_[h] = static_cast<uint32_t>(pos);
        }
        return longest;
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::vector<uint32_t> head_;
    std::vector<uint32_t> chain_;
};

// One step of a parse: reached at the cost given, by a literal (length 0) or a match.
struct Node {
    double cost;
    uint32_t length;
    uint32_t distance;
    uint32_t lastDistance;  // the repeat distance after this step
    uint32_t afterMatch;
};

}  // namespace

// The parse looks ahead up to ParseWindow bytes and picks the cheapest way to code them (literals,
// matches at every length the match finder offers, matches at the last distance), pricing every
// choice with the model as it stands at the window's start; then it codes the choices, which moves
// the model on, and looks at the next window.
std::vector<uint8_t> Pack(const uint8_t* data, std::size_t size) {
    std::vector<uint8_t> out;
    RangeEncoder rc(out);
    auto model = std::make_unique<PackModel>();
    model->reset();
    auto prices = std::make_unique<Prices>();
    MatchFinder finder(data, size);
    std::vector<uint32_t> best(MaxMatch + 1);
    std::vector<double> lengthPrice(MaxMatch + 1);
    std::vector<Node> nodes;
    std::vector<std::size_t> path;

    std::size_t start = 0;
    std::size_t found = 0;  // positions the match finder has taken in
    uint32_t lastDistance = 0;
    uint32_t afterMatch = 0;
    while (start < size) {
        for (; found < start; found++) finder.find(found, best);
        for (uint32_t l = PackMinMatch; l <= MaxMatch; l++)
            lengthPrice[l] = prices->gamma(*model, 0, l - PackMinMatch + 1);
        const std::size_t span = std::min<std::size_t>(ParseWindow, size - start);
        nodes.assign(span + 1 + MaxMatch, Node{INFINITY, 0, 0, 0, 0});
        nodes[0] = Node{0, 0, 0, lastDistance, afterMatch};
        std::size_t end = 0;  // the farthest position a step reaches
        auto offer = [&](std::size_t to, const Node& step) {
            if (step.cost < nodes[to].cost) nodes[to] = step;
            end = std::max(end, to);
        };
        for (std::size_t i = 0; i < span; i++) {
            const std::size_t pos = start + i;
            const uint32_t longest = finder.find(pos, best);
            found = pos + 1;
            const Node here = nodes[i];
            const uint8_t before = pos > 0 ? data[pos - 1] : 0;
            offer(i + 1, Node{here.cost + prices->bit(model->isMatch[here.afterMatch], 0) +
                                  prices->literal(*model, before, data[pos]),
                              0, 0, here.lastDistance, 0});
            const double matchFlag = here.cost + prices->bit(model->isMatch[here.afterMatch], 1);
            // A match at the last distance, at every length it offers.
            if (here.lastDistance != 0 && here.lastDistance <= pos) {
                const uint32_t length = MatchLength(data, size, pos, here.lastDistance);
                const double head = matchFlag + prices->bit(model->repeat, 1);
                for (uint32_t l = PackMinMatch; l <= length; l++)
                    offer(i + l,
                          Node{head + lengthPrice[l], l, here.lastDistance, here.lastDistance, 1});
            }
            // New distances, at every length.
            const double head = matchFlag + prices->bit(model->repeat, 0);
            uint32_t pricedDistance = 0;
            double distancePrice = 0;
            for (uint32_t l = PackMinMatch; l <= longest; l++) {
                const uint32_t distance = best[l];
                if (distance == here.lastDistance) continue;
                if (distance != pricedDistance) {
                    pricedDistance = distance;
                    distancePrice = prices->gamma(*model, 1, distance);
                }
                offer(i + l, Node{head + lengthPrice[l] + distancePrice, l, distance, distance, 1});
            }
        }

        // The cheapest way to the farthest position reached, coded step by step.
        path.clear();
        for (std::size_t i = end; i > 0; i -= nodes[i].length != 0 ? nodes[i].length : 1)
            path.push_back(i);
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            const Node& step = nodes[*it];
            const std::size_t pos = start + *it - (step.length != 0 ? step.length : 1);
            if (step.length == 0) {
                rc.bit(model->isMatch[afterMatch], 0);
                const uint8_t before = pos > 0 ? data[pos - 1] : 0;
                uint32_t node = 1;
                for (int k = 7; k >= 0; k--) {
                    const uint32_t b = (data[pos] >> k) & 1;
                    rc.bit(model->literal[before][node], b);
                    node = (node << 1) | b;
                }
                afterMatch = 0;
            } else {
                rc.bit(model->isMatch[afterMatch], 1);
                const uint32_t repeat = step.distance == lastDistance ? 1 : 0;
                rc.bit(model->repeat, repeat);
                rc.gamma(*model, 0, step.length - PackMinMatch + 1);
                if (repeat == 0) rc.gamma(*model, 1, step.distance);
                lastDistance = step.distance;
                afterMatch = 1;
            }
        }
        start += end;
    }
    rc.flush();
    return out;
}
