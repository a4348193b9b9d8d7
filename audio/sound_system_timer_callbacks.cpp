// Rate callbacks of the root sound system: each key is a CallbackTimer that runs the function on
// the timer service's thread, at wall-clock rate rather than at sample positions.
#include "audio/sound_system.h"
#include "platform/timer.h"

bool SoundSystem::addRateCallback(void* key, float hz, void* user, RateFunction function) {
    auto* timer = static_cast<CallbackTimer*>(key);
    timer->user = user;
    timer->callback = function;
    timer->Stop();
    timer->rate = hz;
    timer->tickCount = 0;
    timer->paused.store(false);
    return timer->Start();
}

bool SoundSystem::setRateCallbackRate(void* key, float hz) {
    return static_cast<CallbackTimer*>(key)->Restart(hz);
}

void SoundSystem::pauseRateCallback(void* key) {
    static_cast<CallbackTimer*>(key)->paused.store(true);
}

void SoundSystem::resumeRateCallback(void* key) {
    static_cast<CallbackTimer*>(key)->paused.store(false);
}

void SoundSystem::removeRateCallback(void* key) {
    static_cast<CallbackTimer*>(key)->Stop();
}
