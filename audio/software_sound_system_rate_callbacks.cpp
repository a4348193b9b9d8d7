// Rate callbacks: functions called every so many output frames, from inside the render loop.
#include "audio/software_sound_system.h"

namespace {

// Largest rate a callback may have before the output rate is known.
constexpr float MaxRateBeforeOpen = 4294967040.0f;

}  // namespace

uint32_t SoftwareSoundSystem::periodFor(float hz) const {
    // Below 1 Hz the period is a division by zero; above the output rate it would be 0 frames,
    // with which the render loop makes no progress. NaN fails every comparison.
    if (!(hz >= 1.0f)) return 0;
    if (outputRate == 0) return hz <= MaxRateBeforeOpen ? 1 : 0;
    if (!(hz <= static_cast<float>(outputRate))) return 0;
    // The rate's fraction is dropped before the division.
    const uint32_t whole = static_cast<uint32_t>(hz);
    return whole <= outputRate ? outputRate / whole : 0;
}

RateCallback* SoftwareSoundSystem::findRateCallback(void* key) {
    for (uint32_t i = 0; i < rateCallbacks.count; ++i) {
        RateCallback& callback = rateCallbacks[i];
        if (callback.key == key && callback.state != RateCallbackRemoved) return &callback;
    }
    return nullptr;
}

bool SoftwareSoundSystem::addRateCallback(void* key, float hz, void* user, RateFunction function) {
    lock.Lock();
    const uint32_t period = periodFor(hz);
    bool ok = period != 0;
    if (ok) {
        RateCallback callback;
        callback.key = key;
        callback.rate = hz;
        callback.period = period;
        callback.tickIndex = 0;
        callback.paused = 0;
        callback.user = user;
        callback.function = function;
        callback.state = RateCallbackWaiting;
        callback.startSequence = enqueuedSequence;
        callback.countdown = 0;
        ok = Append(rateCallbacks, callback) >= 0;
    }
    lock.Unlock();
    return ok;
}

bool SoftwareSoundSystem::setRateCallbackRate(void* key, float hz) {
    lock.Lock();
    const uint32_t period = periodFor(hz);
    RateCallback* callback = period != 0 ? findRateCallback(key) : nullptr;
    if (callback != nullptr) {
        // The countdown under way runs on; the new period applies from the next firing.
        callback->rate = hz;
        callback->period = period;
    }
    lock.Unlock();
    return callback != nullptr;
}

void SoftwareSoundSystem::pauseRateCallback(void* key) {
    setRateCallbackPaused(key, 1);
}

void SoftwareSoundSystem::resumeRateCallback(void* key) {
    setRateCallbackPaused(key, 0);
}

void SoftwareSoundSystem::setRateCallbackPaused(void* key, uint8_t value) {
    lock.Lock();
    if (RateCallback* callback = findRateCallback(key)) callback->paused = value;
    lock.Unlock();
}

void SoftwareSoundSystem::removeRateCallback(void* key) {
    lock.Lock();
    for (uint32_t i = 0; i < rateCallbacks.count; ++i) {
        RateCallback& callback = rateCallbacks[i];
        if (callback.key != key || callback.state == RateCallbackRemoved) continue;
        if (inRateCallbacks == 1)
            callback.state = RateCallbackRemoved;  // the firing loop takes it out
        else
            RemoveAt(rateCallbacks, i);
        break;
    }
    lock.Unlock();
}

uint32_t SoftwareSoundSystem::fireRateCallbacks(uint32_t limit) {
    inRateCallbacks = 1;
    // Indices, not pointers: a function may add callbacks, which can move the array. Records
    // removed meanwhile stay in place, marked, until every function has run.
    for (uint32_t i = 0; i < rateCallbacks.count; ++i) {
        RateCallback* callback = &rateCallbacks[i];
        // A callback starts once every command issued before its registration has executed.
        if (callback->state == RateCallbackWaiting && executedSequence >= callback->startSequence)
            callback->state = RateCallbackRunning;
        if (callback->state != RateCallbackRunning || callback->paused != 0 ||
            callback->countdown != 0)
            continue;
        bool keep = callback->function(callback->key, callback->user, callback->tickIndex);
        callback = &rateCallbacks[i];
        if (callback->state == RateCallbackRemoved) continue;  // removed by its own function
        if (keep) {
            callback->countdown = callback->period;
            ++callback->tickIndex;
        } else {
            callback->state = RateCallbackRemoved;
        }
    }
    inRateCallbacks = 0;
    // The marked records go. The limit is taken once every function has run: one may resume a
    // record examined before it, whose countdown must bound this segment too (the render loop
    // subtracts the segment from it).
    uint32_t i = 0;
    while (i < rateCallbacks.count) {
        const RateCallback& callback = rateCallbacks[i];
        if (callback.state == RateCallbackRemoved) {
            RemoveAt(rateCallbacks, i);  // the record behind moves into this place
            continue;
        }
        if (callback.state == RateCallbackRunning && callback.paused == 0 &&
            callback.countdown < limit)
            limit = callback.countdown;
        ++i;
    }
    return limit;
}
