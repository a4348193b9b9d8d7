/*
 * Records instead of mixing. beginPass still gets its buffer from Mixer::beginPass and keeps its
 * start and channel count. mixVoice logs the slot's state against the latest pass and advances the
 * position as mixing would. The conversion calls log their arguments. framesMixed replays the
 * logged positions and steps. mixVoice and convertSplit read passStart, passChannels and the last
 * pass index, so a pass must begin before them.
 */
#include "tests/support/recording_mixer.h"

#include <cstring>

#include "audio/frame_position.h"
#include "audio/voice_slot.h"

uint32_t* RecordingMixer::mixVoice(uint32_t* newPosition, float* target, VoiceSlot* slot, Sample*,
                                   uint32_t frames, uint16_t outputChannels) {
    MixCall call;
    call.pass = static_cast<uint32_t>(passes.size()) - 1;
    // target - passStart counts floats; stereo output 20 floats in gives output frame 10.
    call.passOffset = static_cast<uint32_t>((target - passStart) / outputChannels);
    call.voice = slot->voice;
    call.position = slot->position;
    call.step = slot->step;
    call.frames = frames;
    call.leftGain = slot->leftGain;
    call.rightGain = slot->rightGain;
    mixes.push_back(call);
    *newPosition = AdvancePosition(slot->position, slot->step, frames);
    return newPosition;
}

float* RecordingMixer::beginPass(uint32_t frames, uint16_t channels) {
    passes.push_back(frames);
    passChannels = channels;
    passStart = Mixer::beginPass(frames, channels);
    return passStart;
}

void RecordingMixer::convertInterleaved(uint8_t*, uint32_t samples, uint16_t voices, uint16_t bits,
                                        uint32_t unsignedOutput) {
    conversions.push_back({samples, voices, bits, unsignedOutput, 1});
}

void RecordingMixer::convertSplit(uint8_t** outputs, uint32_t count, uint32_t samples,
                                  uint16_t voices, uint16_t bits, uint32_t unsignedOutput) {
    conversions.push_back({samples, voices, bits, unsignedOutput, count});
    // Only 16-bit split conversions write values; other conversions leave the regions untouched.
    if (bits == 16 && count > 0) {
        // Value c goes to region c modulo count; each region's value is the running frame index.
        for (uint32_t c = 0; c < samples; ++c) {
            // With count 2, two channels and 100 frames already converted, c=0 and c=1 write 100
            // at byte 0 of each region, and c=2 writes 101 at byte 2 of region 0.
            uint16_t value = static_cast<uint16_t>(converted + c / passChannels);
            std::memcpy(outputs[c % count] + 2 * (c / count), &value, sizeof value);
        }
    }
    // 512 stereo samples advance the count by 256 frames.
    converted += samples / passChannels;
}

std::vector<uint32_t> RecordingMixer::framesMixed(const Voice* voice) const {
    std::vector<uint32_t> frames;
    for (const MixCall& call : mixes) {
        if (call.voice != voice) continue;
        uint32_t position = call.position;
        for (uint32_t i = 0; i < call.frames; ++i) {
            frames.push_back(PositionToFrame(position));
            // Steps one output frame at a time, so each output frame lists the whole frame it
            // starts in.
            position = AdvancePosition(position, call.step, 1);
        }
    }
    return frames;
}

uint32_t RecordingMixer::framesMixedCount(const Voice* voice) const {
    uint32_t total = 0;
    for (const MixCall& call : mixes)
        if (call.voice == voice) total += call.frames;
    return total;
}

// converted is kept, so framesConverted keeps counting across forget.
void RecordingMixer::forget() {
    passes.clear();
    mixes.clear();
    conversions.clear();
}
