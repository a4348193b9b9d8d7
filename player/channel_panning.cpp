#include <cstdlib>

#include "audio/sound_system.h"
#include "audio/voice.h"
#include "player/module_format.h"
#include "player/module_player.h"

// With a panning envelope the sent pan moves from the channel panning toward the side the envelope
// points to, in proportion to the room left on that side. Without one, the flag-0 call (note start
// and every tick) leaves the channel panning alone.
void ModulePlayer::SetChannelPanning(int8_t pan, uint8_t always) {
    ChannelState* channel = currentChannel;
    Instrument* instrument = InstrumentByNumber(channel->instrument);
    int32_t sent;
    if (instrument != nullptr && (instrument->envelopeFlags & PanningEnvelopeOn)) {
        channel->panning = pan;
        int32_t p = pan == -128 ? -127 : pan;
        sent = p + (127 - std::abs(p)) * channel->envelopePanning / 127;
    } else if (instrument == nullptr || always != 0) {
        channel->panning = pan;
        sent = pan;
    } else {
        return;
    }
    if (channel->voice == nullptr) return;
    if (sent == -128) sent = -127;
    channel->voice->owner->setVoicePan(channel->voice, static_cast<int8_t>(sent));
}
