#include "platform/clock.h"

namespace {
Clock clock = {1, 0, 0, 0};
const CounterSource* installedCounter = nullptr;

const CounterSource& Counter() {
    return installedCounter != nullptr ? *installedCounter : OsPerformanceCounter();
}
}  // namespace

const Clock& GetClock() {
    return clock;
}

void ClockInit() {
    clock.frequency = Counter().frequency();
    float f = static_cast<float>(clock.frequency);
    clock.millisPerCount = static_cast<float>(1000.0 / f);
    clock.microsPerCount = static_cast<float>(1000000.0 / f);
    clock.start = ClockCounter();
}

int64_t ClockCounter() {
    return Counter().read();
}

namespace {
// Whole units since ClockInit, at perCount units per count.
uint64_t UnitsSinceStart(float perCount) {
    uint64_t d = static_cast<uint64_t>(ClockCounter() - clock.start);
    return static_cast<uint64_t>(static_cast<double>(d) * perCount);
}
}  // namespace

uint32_t ClockMilliseconds() {
    return static_cast<uint32_t>(UnitsSinceStart(clock.millisPerCount));
}

uint64_t ClockMicroseconds() {
    return UnitsSinceStart(clock.microsPerCount);
}

const CounterSource* ClockUseCounter(const CounterSource* source) {
    const CounterSource* previous = &Counter();
    installedCounter = source;
    return previous;
}
