// Voice and master-value operations: each changes the Voice or the root field at once and issues
// the commands that change the slot at the frame they belong to.
#include "audio/software_sound_system.h"
#include "audio/voice.h"
#include "audio/voice_slot.h"

namespace {

uint32_t SlotFrequency(uint32_t hz) {
    if (hz < SlotFrequencyMin) return SlotFrequencyMin;
    if (hz > SlotFrequencyMax) return SlotFrequencyMax;
    return hz;
}

bool Allocated(const Voice* voice) {
    return (voice->flags & VoiceAllocated) != 0;
}

// Pan and master values travel as their byte in the command argument.
uint32_t ByteArgument(int8_t value) {
    return static_cast<uint8_t>(value);
}

}  // namespace

void SoftwareSoundSystem::startVoice(Voice* voice, uint32_t startFrame) {
    lock.Lock(true);
    if (Allocated(voice)) {
        if ((voice->flags & VoicePlaying) == 0) {
            voice->flags |= VoicePlaying;
            ++playingVoices;
        }
        issueCommand(SoundCommandStart, voice, startFrame, true);
        if (voice->flags & (VoicePaused | VoiceHeld))
            issueCommand(SoundCommandPause, voice, 0, false);
        issueCommand(SoundCommandFrequency, voice, SlotFrequency(voice->frequency), false);
        issueCommand(SoundCommandPan, voice, ByteArgument(voice->pan), false);
        issueCommand(SoundCommandVolume, voice, voice->volume, false);
    }
    lock.Unlock();
}

void SoftwareSoundSystem::stopVoice(Voice* voice) {
    lock.Lock(true);
    if (Allocated(voice)) issueCommand(SoundCommandStop, voice, 0, true);
    lock.Unlock();
}

void SoftwareSoundSystem::pauseVoice(Voice* voice) {
    lock.Lock(true);
    if (Allocated(voice)) {
        voice->flags |= VoicePaused;
        issueCommand(SoundCommandPause, voice, 0, true);
    }
    lock.Unlock();
}

void SoftwareSoundSystem::resumeVoice(Voice* voice) {
    lock.Lock(true);
    if (Allocated(voice)) {
        voice->flags &= ~VoicePaused;
        issueCommand(SoundCommandResume, voice, 0, true);
    }
    lock.Unlock();
}

void SoftwareSoundSystem::holdVoice(Voice* voice) {
    lock.Lock(true);
    voice->flags |= VoiceHeld;
    issueCommand(SoundCommandHold, voice, 0, true);
    lock.Unlock();
}

void SoftwareSoundSystem::unholdVoice(Voice* voice) {
    lock.Lock(true);
    voice->flags &= ~VoiceHeld;
    issueCommand(SoundCommandUnhold, voice, 0, true);
    lock.Unlock();
}

void SoftwareSoundSystem::setVoiceVolume(Voice* voice, uint8_t volume) {
    lock.Lock(true);
    if (Allocated(voice)) {
        voice->volume = volume;
        issueCommand(SoundCommandVolume, voice, volume, true);
    }
    lock.Unlock();
}

void SoftwareSoundSystem::setVoiceFrequency(Voice* voice, uint32_t hz) {
    lock.Lock(true);
    if (Allocated(voice)) {
        if (hz != 0) voice->frequency = hz;
        issueCommand(SoundCommandFrequency, voice, SlotFrequency(voice->frequency), true);
    }
    lock.Unlock();
}

void SoftwareSoundSystem::setVoicePan(Voice* voice, int8_t pan) {
    lock.Lock(true);
    if (Allocated(voice)) {
        voice->pan = StoredPan(pan);
        issueCommand(SoundCommandPan, voice, ByteArgument(voice->pan), true);
    }
    lock.Unlock();
}

void SoftwareSoundSystem::setVoicePosition(Voice* voice, uint32_t frame) {
    lock.Lock(true);
    if (Allocated(voice)) issueCommand(SoundCommandPosition, voice, frame, true);
    lock.Unlock();
}

uint32_t SoftwareSoundSystem::getVoicePosition(Voice* voice) {
    // Taken so that the read does not race with the render loop writing the position.
    lock.Lock(true);
    uint32_t frame = 0;
    if (Allocated(voice)) {
        VoiceSlot* slot = findSlot(voice, FindSlotBound);
        if (slot != nullptr) frame = PositionToFrame(slot->position);
    }
    lock.Unlock();
    return frame;
}

void SoftwareSoundSystem::setMasterVolume(uint8_t volume) {
    lock.Lock(true);
    masterVolume = volume;
    issueCommand(SoundCommandMasterVolume, nullptr, volume, true);
    lock.Unlock();
}

void SoftwareSoundSystem::setPanSeparation(int8_t separation) {
    lock.Lock(true);
    panSeparation = StoredPan(separation);
    issueCommand(SoundCommandPanSeparation, nullptr, ByteArgument(separation), true);
    lock.Unlock();
}

void SoftwareSoundSystem::setMasterPan(int8_t pan) {
    lock.Lock(true);
    masterPan = StoredPan(pan);
    issueCommand(SoundCommandMasterPan, nullptr, ByteArgument(pan), true);
    lock.Unlock();
}
