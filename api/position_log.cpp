/*
 * Keeps a ring of tick positions that overwrites the oldest once PositionLogSize are held. Peaks
 * always widen the newest entry, and a frame is looked up by walking back from the newest entry.
 */
#include "api/position_log.h"

namespace {

uint16_t Magnitude(int16_t sample) {
    // Widening to 32 bits before negating turns -32768 into 32768, which still fits uint16_t.
    return static_cast<uint16_t>(sample < 0 ? -static_cast<int32_t>(sample) : sample);
}

}  // namespace

void PositionLog::record(const TickPosition& position) {
    entries_[next_] = position;
    entries_[next_].peakLeft = 0;
    entries_[next_].peakRight = 0;
    // Example: after entry 511 is written, next_ wraps to 0 and the oldest entry is overwritten.
    next_ = (next_ + 1) % PositionLogSize;
    if (count_ < PositionLogSize) ++count_;
}

void PositionLog::addPeaks(const int16_t* left, const int16_t* right, uint32_t frames) {
    if (count_ == 0) return;
    TickPosition& position = newest();
    for (uint32_t i = 0; i < frames; ++i) {
        uint16_t l = Magnitude(left[i]);
        uint16_t r = Magnitude(right[i]);
        if (l > position.peakLeft) position.peakLeft = l;
        if (r > position.peakRight) position.peakRight = r;
    }
}

TickPosition PositionLog::at(uint64_t frame) const {
    if (count_ == 0) return TickPosition{};
    uint32_t index = next_;
    for (uint32_t i = 0; i < count_; ++i) {
        // Adding PositionLogSize before subtracting keeps the step from 0 back to 511 from
        // underflowing.
        index = (index + PositionLogSize - 1) % PositionLogSize;
        if (entries_[index].frame <= frame) return entries_[index];
    }
    return entries_[index];
}
