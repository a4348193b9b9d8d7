#include "audio/converting_sound_system.h"
#include "audio/mixer.h"

// Hands one mixed pass to the Mixer for conversion. The gain is scaled for the size of the voice
// pool, not for the voices sounding, so the level does not jump as voices start and stop.
void ConvertingSoundSystem::writeOutput(uint8_t** outputs, uint32_t count, uint32_t frames) {
    if (mixer == nullptr) return;
    uint32_t values = static_cast<uint32_t>(outputChannels) * frames;
    if (count == 1)
        mixer->convertInterleaved(outputs[0], values, voiceCount, outputBits, unsignedOutput);
    else
        mixer->convertSplit(outputs, count, values, voiceCount, outputBits, unsignedOutput);
}
