#pragma once

#include <cstdint>

struct EnvelopePoint;

// The running state of one envelope (volume or panning) of one channel. The points stay in the
// instrument; only a pointer to them is kept.
struct EnvelopeState {
    uint8_t enabled;
    uint8_t pointCount;
    uint8_t sustainEnabled;
    uint8_t sustainPoint;
    uint8_t loopEnabled;
    uint8_t loopStartPoint;
    uint8_t loopEndPoint;
    uint16_t position;  // the envelope's own tick counter
    uint8_t currentPoint;
    uint8_t nextPoint;
    const EnvelopePoint* points;  // the instrument's 12 points of this envelope
};
