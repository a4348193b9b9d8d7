#pragma once

#include <cstdint>

// Sample positions, steps and loop bounds are 20.12 fixed-point frames: the upper 20 bits count
// whole frames, the lower 12 bits are the fraction of a frame.
constexpr uint32_t FramePositionShift = 12;
constexpr uint32_t FramePositionOne = 1u << FramePositionShift;  // one whole frame
constexpr uint32_t FramePositionFractionMask = FramePositionOne - 1;
// The largest frame count whose 20.12 position still fits in 32 bits.
constexpr uint32_t FramePositionMaxFrames = 0xFFFFFu;

// Whole frames to a 20.12 position; the caller keeps frames within FramePositionMaxFrames.
constexpr uint32_t FramesToPosition(uint32_t frames) {
    return frames << FramePositionShift;
}

// The whole frame a 20.12 position lies in.
constexpr uint32_t PositionToFrame(uint32_t position) {
    return position >> FramePositionShift;
}

// A position after frames output frames at a signed step; wraps modulo 2^32 like the slot's
// own arithmetic, so a backward run below frame 0 shows up as a very large position.
constexpr uint32_t AdvancePosition(uint32_t position, int32_t step, uint32_t frames) {
    return position + static_cast<uint32_t>(step) * frames;
}
