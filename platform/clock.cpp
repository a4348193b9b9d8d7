#include "platform/clock.h"

namespace {
Clock clock;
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
// Whole units since ClockInit, at perCount units per count. Through signed 64-bit values: the
// counts since start and the units they make stay far below 2^63, and on 32-bit x86 the signed
// conversions to and from double are single instructions where the unsigned ones need fix-ups.
uint64_t UnitsSinceStart(float perCount) {
    const int64_t d = ClockCounter() - clock.start;
    return static_cast<uint64_t>(static_cast<int64_t>(static_cast<double>(d) * perCount));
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
