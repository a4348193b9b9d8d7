/*
 * Tracks each channel's volume and panning envelopes and its fade-out. InitEnvelopes loads both
 * envelopes from the channel's instrument and rewinds them when a note starts. KeyOff releases the
 * key, so sustain points stop holding and fade-out begins. UpdateEnvelopes runs once per tick,
 * steps both envelopes of every channel and reapplies volume and panning. Each method works on
 * currentChannel, which UpdateEnvelopes points at each channel it visits in turn.
 */
#include "player/envelope_step.h"
#include "player/module_format.h"
#include "player/module_player.h"

namespace {

constexpr uint16_t FadeVolumeFull = 0x8000;

}  // namespace

void ModulePlayer::InitEnvelopes() {
    ChannelState* channel = currentChannel;
    const Instrument* instrument = InstrumentByNumber(channel->instrument);
    // With no such instrument the channel keeps its old envelopes, key state and fade volume.
    if (instrument == nullptr) return;
    uint32_t flags = instrument->envelopeFlags;

    EnvelopeState& volume = channel->volumeEnvelope;
    volume.enabled = (flags & VolumeEnvelopeOn) ? 1 : 0;
    volume.pointCount = instrument->volumePointCount;
    volume.sustainEnabled = (flags & VolumeSustainOn) ? 1 : 0;
    volume.sustainPoint = instrument->volumeSustainPoint;
    volume.loopEnabled = (flags & VolumeLoopOn) ? 1 : 0;
    volume.loopStartPoint = instrument->volumeLoopStart;
    volume.loopEndPoint = instrument->volumeLoopEnd;
    volume.points = instrument->volumeEnvelopePoints;

    EnvelopeState& panning = channel->panningEnvelope;
    panning.enabled = (flags & PanningEnvelopeOn) ? 1 : 0;
    panning.pointCount = instrument->panningPointCount;
    panning.sustainEnabled = (flags & PanningSustainOn) ? 1 : 0;
    panning.sustainPoint = instrument->panningSustainPoint;
    panning.loopEnabled = (flags & PanningLoopOn) ? 1 : 0;
    panning.loopStartPoint = instrument->panningLoopStart;
    panning.loopEndPoint = instrument->panningLoopEnd;
    panning.points = instrument->panningEnvelopePoints;

    // Both envelopes restart at tick 0 between points 0 and 1, the first segment StepEnvelope
    // interpolates.
    for (EnvelopeState* envelope : {&volume, &panning}) {
        envelope->position = 0;
        envelope->currentPoint = 0;
        envelope->nextPoint = 1;
    }
    channel->keyOn = 1;
    channel->fadeVolume = FadeVolumeFull;
}

void ModulePlayer::KeyOff(uint16_t instrumentNumber) {
    const Instrument* instrument = InstrumentByNumber(instrumentNumber);
    if (instrument == nullptr) return;
    ChannelState* channel = currentChannel;
    channel->keyOn = 0;
    // A volume in the cell wins. Otherwise an instrument without a volume envelope falls silent at
    // once, while one with an envelope keeps its volume and fades out through fadeVolume.
    if (cellHasVolume)
        channel->volume = cellVolume;
    else if (!(instrument->envelopeFlags & VolumeEnvelopeOn))
        channel->volume = 0;
    SetChannelVolume(channel->volume);
}

void ModulePlayer::UpdateEnvelopes() {
    for (uint32_t i = 0; i < channelCount; ++i) {
        ChannelState* channel = &channels[i];
        // Channels without an instrument are skipped, so their envelopes do not advance.
        if (channel->instrument == 0) continue;
        currentChannel = channel;
        channel->envelopeVolume =
            static_cast<uint8_t>(StepEnvelope(channel->volumeEnvelope, channel->keyOn, 255));
        channel->envelopePanning =
            static_cast<int8_t>(StepEnvelope(channel->panningEnvelope, channel->keyOn, 0));
        SetChannelVolume(channel->volume);
        SetChannelPanning(channel->panning, 0);
        if (channel->keyOn == 0) {
            // The reduced fade volume is heard from the next tick on.
            const Instrument* instrument = InstrumentByNumber(channel->instrument);
            uint16_t step = instrument != nullptr ? instrument->fadeOut : 0;
            // The subtraction stops at 0 instead of wrapping. Starting from 0x8000 with a fadeOut
            // of 0x1000, the fade volume reaches 0 eight ticks after key off.
            channel->fadeVolume = channel->fadeVolume < step ? 0 : channel->fadeVolume - step;
        }
    }
    currentChannel = nullptr;
}
