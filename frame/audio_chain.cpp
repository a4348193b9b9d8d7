#include "frame/audio_chain.h"

#include "audio/float_mixer.h"
#include "audio/sound_system.h"
#include "memory/object.h"

namespace {
constexpr uint32_t InterpolationLinear = 1;
constexpr int8_t AmplificationUnit = 1;
} // namespace

bool SetUpAudioChain(SoundSystem* system) {
    if (!system->open(ProgramOutputBits, ProgramOutputRate, ProgramOutputChannels, OutputSigned)) return false;
    if (!system->setVoiceCount(ProgramVoices)) return false;
    FloatMixer* mixer = NewObject<FloatMixer>();
    if (mixer == nullptr) return false;
    // The sound system owns the mixer from now on, and reserves its buffer.
    system->setMixer(mixer);
    // A mixer that could not get its buffer is not attached.
    if (system->getMixer() == nullptr) return false;
    system->getMixer()->setInterpolation(InterpolationLinear);
    system->getMixer()->setAmplification(AmplificationUnit);
    return true;
}
