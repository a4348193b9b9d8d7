#include <cstdlib>

#include "audio/sound_system.h"
#include "audio/voice.h"
#include "player/module_format.h"
#include "player/module_player.h"

// With a panning envelope the sent pan moves from the channel panning toward the side the envelope
// points to, in proportion to the room left on that side. Without one, the flag-0 call (note start
// and every tick) leaves the channel panning alone.
void ModulePlayer::SetChannelPanning(int8_t pan, uint8_t always) {
    // -128 would mean "the sample's default" to playSample: the channel keeps -127 instead.
    pan = StoredPan(pan);
    ChannelState* channel = currentChannel;
    Instrument* instrument = InstrumentByNumber(channel->instrument);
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
