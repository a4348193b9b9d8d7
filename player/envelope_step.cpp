#include "player/envelope_step.h"

#include "player/interpolate.h"
#include "player/module_format.h"

namespace {

// Point indexes past the stored points are held at the last one.
const EnvelopePoint& PointAt(const EnvelopeState& envelope, uint32_t index) {
    return envelope.points[index < EnvelopePointCount ? index : EnvelopePointCount - 1];
}

}  // namespace

uint16_t StepEnvelope(EnvelopeState& envelope, uint8_t keyOn, uint16_t defaultValue) {
    if (envelope.enabled != 1 || envelope.points == nullptr) return defaultValue;

    const EnvelopePoint& current = PointAt(envelope, envelope.currentPoint);
    const EnvelopePoint& next = PointAt(envelope, envelope.nextPoint);
    int32_t position = envelope.position;
    uint16_t value =
        static_cast<uint16_t>(Interpolate(next.tick, next.value, position, current.tick, current.value));

    if (envelope.sustainEnabled == 1 && envelope.currentPoint == envelope.sustainPoint &&
        position == current.tick && keyOn == 1)
        return value;  // held on the sustain point

    int32_t previousPosition = position;
    ++position;
    uint8_t currentPoint = envelope.currentPoint;
    uint8_t nextPoint = envelope.nextPoint;
    if (position >= next.tick) {
        currentPoint = nextPoint;
        ++nextPoint;
        if (envelope.loopEnabled == 1) {
            if (nextPoint > envelope.loopEndPoint) {
                // The loop end's own value is never returned: the envelope is back at the start.
                currentPoint = envelope.loopStartPoint;
                nextPoint = static_cast<uint8_t>(envelope.loopStartPoint + 1);
                position = PointAt(envelope, envelope.loopStartPoint).tick;
            }
        } else if (nextPoint >= envelope.pointCount) {
            // Past the last point: both indexes name it and the position stays where it was.
            --nextPoint;
            position = previousPosition;
        }
    }
    envelope.position = static_cast<uint16_t>(position);
    envelope.currentPoint = currentPoint;
    envelope.nextPoint = nextPoint;
    return value;
}
