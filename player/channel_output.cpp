#include "player/channel_output.h"

#include <cstdlib>

#include "audio/sound_system.h"
#include "audio/voice.h"
#include "player/interpolate.h"
#include "player/module_format.h"
#include "player/module_player.h"

void StopChannelVoice(ChannelState& channel) {
    if (channel.voice == nullptr) return;
    channel.voice->owner->stopVoice(channel.voice);
    channel.voice = nullptr;
}

// The voice volume is the channel volume (with the tremolo offset) scaled by the volume envelope,
// the fade-out, the master volume and the global volume. Everything at full gives 252.
void ModulePlayer::SetChannelVolume(ModulePlayer& player, uint8_t channelVolume) {
    ChannelState* channel = player.currentChannel;
    if (channel->voice == nullptr) return;
    int32_t t = static_cast<int32_t>(channelVolume) + channel->tremoloOffset;
    if (t < 0) t = 0;
    if (t > 255) t = 255;
    // Envelope (8 bits) times fade-out (15 bits) times volume (8 bits), kept to 15 bits; master and
    // global volume add 16 bits, and the shift by 23 returns to the voice's 8 bits.
    uint32_t a = (static_cast<uint32_t>(channel->envelopeVolume) * channel->fadeVolume *
                  static_cast<uint32_t>(t)) >>
                 16;
    uint32_t voiceVolume = (a * player.masterVolume * player.globalVolume) >> 23;
    channel->voice->owner->setVoiceVolume(channel->voice, static_cast<uint8_t>(voiceVolume));
}

void ModulePlayer::RefreshAllVolumes() {
    ChannelState* previous = currentChannel;
    for (uint32_t i = 0; i < channelCount; ++i) {
        currentChannel = &channels[i];
        SetChannelVolume(currentChannel->volume);
    }
    currentChannel = previous;
}

void ModulePlayer::VolumeUp(int32_t amount) {
    int32_t volume = currentChannel->volume + amount;
    currentChannel->volume = static_cast<uint8_t>(volume > 255 ? 255 : volume);
    SetChannelVolume(currentChannel->volume);
}

void ModulePlayer::VolumeDown(int32_t amount) {
    int32_t volume = currentChannel->volume - amount;
    currentChannel->volume = static_cast<uint8_t>(volume < 0 ? 0 : volume);
    SetChannelVolume(currentChannel->volume);
}

// With a panning envelope the sent pan moves from the channel panning toward the side the envelope
// points to, in proportion to the room left on that side. Without one, the flag-0 call (note start
// and every tick) leaves the channel panning alone.
void ModulePlayer::SetChannelPanning(ModulePlayer& player, int8_t pan, uint8_t always) {
    // -128 would mean "the sample's default" to playSample: the channel keeps -127 instead.
    pan = StoredPan(pan);
    ChannelState* channel = player.currentChannel;
    Instrument* instrument = InstrumentByNumber(player, channel->instrument);
    int32_t sent;
    if (instrument != nullptr && (instrument->envelopeFlags & PanningEnvelopeOn)) {
        channel->panning = pan;
        sent = pan + (127 - std::abs(pan)) * channel->envelopePanning / 127;
    } else if (instrument == nullptr || always != 0) {
        channel->panning = pan;
        sent = pan;
    } else {
        return;
    }
    if (channel->voice == nullptr) return;
    channel->voice->owner->setVoicePan(channel->voice, StoredPan(static_cast<int8_t>(sent)));
}

namespace {

constexpr uint16_t FadeVolumeFull =
    0x8000;  // falls by the instrument's fadeOut each tick after key-off

}  // namespace

void ModulePlayer::InitEnvelopes() {
    ChannelState* channel = currentChannel;
    const Instrument* instrument = InstrumentByNumber(channel->instrument);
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
    if (cellHasVolume)
        channel->volume = cellVolume;
    else if (!(instrument->envelopeFlags & VolumeEnvelopeOn))
        channel->volume = 0;
    SetChannelVolume(channel->volume);
}

void ModulePlayer::UpdateEnvelopes() {
    for (uint32_t i = 0; i < channelCount; ++i) {
        ChannelState* channel = &channels[i];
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
            channel->fadeVolume = channel->fadeVolume < step ? 0 : channel->fadeVolume - step;
        }
    }
    currentChannel = nullptr;
}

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
    uint16_t value = static_cast<uint16_t>(
        Interpolate(next.tick, next.value, position, current.tick, current.value));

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
