#include "audio/audio_chain.h"

#include "audio/float_mixer.h"
#include "audio/sound_system.h"
#include "memory/object.h"

namespace {
// Amplification 1 leaves the mix at the level the voices' gains give it.
constexpr int8_t AmplificationUnit = 1;
}  // namespace

bool SetUpAudioChain(SoundSystem* system, const AudioChainSettings& settings) {
    if (!system->open(AudioChainBits, AudioChainRate, AudioChainChannels, OutputSigned))
        return false;
    if (!system->setVoiceCount(settings.voices)) return false;
    FloatMixer* mixer = NewObject<FloatMixer>();
    if (mixer == nullptr) return false;
    mixer->setInterpolation(settings.interpolation);
    mixer->setAmplification(AmplificationUnit);
    // The sound system owns an attached mixer; one it refused (no room for its buffer) is ours.
    if (!system->setMixer(mixer)) {
        DestroyObject(mixer, DestroyAndFree);
        return false;
    }
    return true;
}
