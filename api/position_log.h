#pragma once
// The song's position at each of the player's ticks, stamped with the output frame where the tick
// fired, kept for the last PositionLogSize ticks: enough to cover what the output's buffers and the
// device hold, so that the position of any frame still to be heard can be looked up.
#include <cstdint>

constexpr uint32_t PositionLogSize = 512;

// Records with 64-bit fields are packed to 4 bytes: they live in the memory manager's blocks,
// which 32-bit builds align to 4 bytes only.
#pragma pack(push, 4)
struct TickPosition {
    uint64_t frame;  // the output frame where the tick fired
    uint32_t pass;   // times the song had returned to its start
    uint8_t order;
    uint8_t pattern;
    uint8_t row;
    uint8_t tick;
    uint16_t peakLeft;  // the largest magnitude of each output channel from this tick to the next
    uint16_t peakRight;
};
#pragma pack(pop)

class PositionLog {
public:
    // Records the position of a tick; its peaks start at 0.
    void record(const TickPosition& position);
    // Widens the peaks of the newest tick by frames frames of two 16-bit channels.
    void addPeaks(const int16_t* left, const int16_t* right, uint32_t frames);
    // The position that frame belongs to: the newest tick at or before it (the oldest one kept
    // when all are later); a position of zeros before the first tick.
    TickPosition at(uint64_t frame) const;
    void clear() { count_ = 0; }

private:
    TickPosition& newest() { return entries_[(next_ + PositionLogSize - 1) % PositionLogSize]; }

    TickPosition entries_[PositionLogSize];
    uint32_t next_ = 0;   // where the next tick is recorded
    uint32_t count_ = 0;  // ticks kept
};
