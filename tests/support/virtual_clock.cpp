/*
 * One process-wide atomic counter is the clock source, and a frequency of 1000000 makes each count
 * one microsecond. The constructor zeroes the counter before installing it, so time starts at
 * zero. The destructor puts back the previous source and reinitialises the clock.
 */
#include "tests/support/virtual_clock.h"

#include <atomic>

#include "platform/clock.h"

namespace {

std::atomic<int64_t> counter{0};

int64_t Frequency() {
    return 1000000;
}
int64_t Read() {
    return counter.load();
}

const CounterSource virtualCounter = {&Frequency, &Read};

}  // namespace

VirtualClock::VirtualClock() {
    counter.store(0);
    previous_ = ClockUseCounter(&virtualCounter);
    ClockInit();
}

VirtualClock::~VirtualClock() {
    ClockUseCounter(previous_);
    ClockInit();
}

void VirtualClock::advance(uint64_t microseconds) {
    counter.fetch_add(static_cast<int64_t>(microseconds));
}

uint64_t VirtualClock::now() const {
    return static_cast<uint64_t>(counter.load());
}
