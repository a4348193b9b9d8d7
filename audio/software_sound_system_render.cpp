// The render loop: cuts a request into segments at every frame where a command or a rate callback
// is due, and mixes each segment in passes of at most the Mixer's buffer.
#include "audio/mixer.h"
#include "audio/sample_entry.h"
#include "audio/software_sound_system.h"
#include "audio/voice.h"
#include "audio/voice_slot.h"

namespace {

// Output frames until a position reaches a boundary distance away, rounded up.
uint32_t FramesToBoundary(uint32_t distance, uint32_t speed) {
    return distance / speed + (distance % speed != 0 ? 1 : 0);
}

}  // namespace

void SoftwareSoundSystem::render(uint8_t** outputs, uint32_t frames) {
    if (frames == 0) return;
    if (!lock.HeldByCurrentThread() || mixer == nullptr || slots == nullptr || voiceCount == 0)
        return;
    // Not opened, or a buffer that cannot hold one frame: nothing can be mixed.
    if (outputChannels == 0 || passFrames() == 0) return;

    while (frames > 0) {
        executeDueCommands();
        uint32_t n = fireRateCallbacks(frames);
        // Mixing leaves the queue as it is: the head before the segment is the head after it.
        const bool queued = commandQueue.count > 0;
        if (queued && commandQueue[0].delay < n) n = commandQueue[0].delay;
        renderSegment(outputs, n);
        if (queued) commandQueue[0].delay -= n;
        frames -= n;
        for (uint32_t i = 0; i < rateCallbacks.count; ++i) {
            RateCallback& callback = rateCallbacks[i];
            if (callback.state == RateCallbackRunning && callback.paused == 0)
                callback.countdown -= n;
        }
    }
}

uint32_t SoftwareSoundSystem::passFrames() const {
    if (mixer->sampleSize == 0) return 0;
    return mixer->buffer.size / mixer->sampleSize / outputChannels;
}

void SoftwareSoundSystem::renderSegment(uint8_t** outputs, uint32_t frames) {
    const uint32_t maxPass = passFrames();
    const uint32_t frameBytes = static_cast<uint32_t>(outputBits) * outputChannels / 8;
    while (frames > 0) {
        uint32_t m = frames < maxPass ? frames : maxPass;
        float* buffer = mixer->beginPass(m, outputChannels);
        for (uint16_t i = 0; i < voiceCount; ++i) {
            VoiceSlot* slot = &slots[i];
            Voice* voice = slot->voice;
            if (voice == nullptr || (voice->flags & VoicePlaying) == 0 || slot->state != 0)
                continue;
            // An ended voice that was not set to release itself keeps its slot, and is skipped
            // from now on because its playing flag is clear.
            if (!renderSlot(slot, buffer, m) && endPlaying(voice)) slot->voice = nullptr;
        }
        writeOutput(outputs, 2, m);
        mixer->endPass();
        uint32_t advance = m * frameBytes / 2;
        outputs[0] += advance;
        outputs[1] += advance;
        frames -= m;
    }
}

bool SoftwareSoundSystem::renderSlot(VoiceSlot* slot, float* buffer, uint32_t frames) {
    // A voice without a step (no frequency applied yet) stands still and sounds nothing.
    if (slot->step == 0) return true;
    Sample* sample = &slot->voice->sample->sample;
    // A loop of length 0 plays as no loop: it would give the loop no room to advance in.
    const bool loop = (sample->flags & SampleLoop) != 0 && slot->loopLength != 0;
    const bool pingPong = loop && (sample->flags & SamplePingPong) != 0;
    const uint32_t loopStart = slot->loopStart;
    const uint32_t loopEnd = slot->loopEnd;
    const uint32_t end = slot->end;
    // Neither changes while the lock is held.
    Mixer* const target = mixer;
    const uint16_t channels = outputChannels;
    const uint32_t frameBytes = channels * target->sampleSize;
    // Between pieces the position lies inside the sample (at most end), and the step is negative
    // only while a ping-pong loop runs backward: every distance fits 32 bits.
    uint32_t position = slot->position;

    while (frames > 0) {
        const int32_t step = slot->step;
        const uint32_t speed = static_cast<uint32_t>(step < 0 ? -step : step);
        uint32_t distance;
        if (pingPong && step < 0)
            distance = position > loopStart && position < end ? position - loopStart : 0;
        else if (loop)
            distance = position < loopEnd ? loopEnd - position : 0;
        else
            distance = position < end ? end - position : 0;
        const uint32_t d = FramesToBoundary(distance, speed);
        if (!loop && d == 0) return false;  // the previous piece reached the end of the sample

        const uint32_t k = frames < d ? frames : d;
        if (k > 0 && (slot->leftGain != 0 || slot->rightGain != 0)) {
            target->written = 1;
            uint32_t mixedTo;
            target->mixVoice(&mixedTo, buffer, slot, sample, k, channels);
        }
        // A silent voice advances exactly like an audible one. Short of the boundary (fewer than
        // d frames) the new position lies before it, inside 32 bits; after d frames it is at or
        // past the boundary.
        const uint32_t moved = AdvancePosition(position, step, k);
        if (k != d) {
            position = moved;
        } else if (pingPong) {
            slot->step = -step;
            // One step in the new direction, in 64 bits: it may leave the 32-bit range.
            int64_t turned = static_cast<int64_t>(position) + static_cast<int64_t>(step) * k - step;
            // A step longer than the loop can leave the position beyond the other bound, where it
            // would turn again without ever mixing; keep it inside the loop.
            if (step < 0 && turned >= loopEnd)
                turned = loopEnd - 1;
            else if (step > 0 && (turned <= loopStart || turned >= end))
                turned = loopStart;
            position = static_cast<uint32_t>(turned);
        } else if (loop) {
            position = loopStart + (moved - loopEnd) % slot->loopLength;  // the overshoot carries
        } else {
            position = end;
        }
        slot->position = position;
        buffer = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(buffer) +
                                          static_cast<size_t>(k) * frameBytes);
        frames -= k;
    }
    return true;
}
