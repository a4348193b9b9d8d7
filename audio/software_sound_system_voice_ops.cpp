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
    lock.Lock();
    if (Allocated(voice)) {
        if ((voice->flags & VoicePlaying) == 0) {
            voice->flags |= VoicePlaying;
            ++playingVoices;
        }
        issueCommand(this, SoundCommandStart, voice, startFrame, true);
        if (voice->flags & (VoicePaused | VoiceHeld))
            issueCommand(this, SoundCommandPause, voice, 0, false);
        issueCommand(this, SoundCommandFrequency, voice, SlotFrequency(voice->frequency), false);
        issueCommand(this, SoundCommandPan, voice, ByteArgument(voice->pan), false);
        issueCommand(this, SoundCommandVolume, voice, voice->volume, false);
    }
    lock.Unlock();
}

// The body of every voice and master-value operation but startVoice: under the lock, it changes
// the Voice record of an allocated voice (hold and unhold: of any voice) or the root's master
// value as the operation does, then issues the operation's command, timed.
void SoftwareSoundSystem::applyAndIssue(SoftwareSoundSystem* system, uint32_t type, Voice* voice,
                                        uint32_t argument) {
    system->lock.Lock();
    if (type == SoundCommandHold || type == SoundCommandUnhold ||
        type >= SoundCommandMasterVolume || Allocated(voice)) {
        switch (type) {
            case SoundCommandPause:
                voice->flags |= VoicePaused;
                break;
            case SoundCommandResume:
                voice->flags &= ~VoicePaused;
                break;
            case SoundCommandHold:
                voice->flags |= VoiceHeld;
                break;
            case SoundCommandUnhold:
                voice->flags &= ~VoiceHeld;
                break;
            case SoundCommandVolume:
                voice->volume = static_cast<uint8_t>(argument);
                break;
            case SoundCommandFrequency:
                if (argument != 0) voice->frequency = argument;
                argument = SlotFrequency(voice->frequency);
                break;
            case SoundCommandPan:
                voice->pan = StoredPan(static_cast<int8_t>(argument));
                argument = ByteArgument(voice->pan);
                break;
            case SoundCommandMasterVolume:
                system->masterVolume = static_cast<uint8_t>(argument);
                break;
            case SoundCommandPanSeparation:
                system->panSeparation = StoredPan(static_cast<int8_t>(argument));
                break;
            case SoundCommandMasterPan:
                system->masterPan = StoredPan(static_cast<int8_t>(argument));
                break;
            default:  // stop and position leave the record to the command
                break;
        }
        issueCommand(system, type, voice, argument, true);
    }
    system->lock.Unlock();
}

void SoftwareSoundSystem::stopVoice(Voice* voice) {
    applyAndIssue(this, SoundCommandStop, voice, 0);
}

void SoftwareSoundSystem::pauseVoice(Voice* voice) {
    applyAndIssue(this, SoundCommandPause, voice, 0);
}

void SoftwareSoundSystem::resumeVoice(Voice* voice) {
    applyAndIssue(this, SoundCommandResume, voice, 0);
}

void SoftwareSoundSystem::holdVoice(Voice* voice) {
    applyAndIssue(this, SoundCommandHold, voice, 0);
}

void SoftwareSoundSystem::unholdVoice(Voice* voice) {
    applyAndIssue(this, SoundCommandUnhold, voice, 0);
}

void SoftwareSoundSystem::setVoiceVolume(Voice* voice, uint8_t volume) {
    applyAndIssue(this, SoundCommandVolume, voice, volume);
}

void SoftwareSoundSystem::setVoiceFrequency(Voice* voice, uint32_t hz) {
    applyAndIssue(this, SoundCommandFrequency, voice, hz);
}

void SoftwareSoundSystem::setVoicePan(Voice* voice, int8_t pan) {
    applyAndIssue(this, SoundCommandPan, voice, ByteArgument(pan));
}

void SoftwareSoundSystem::setVoicePosition(Voice* voice, uint32_t frame) {
    applyAndIssue(this, SoundCommandPosition, voice, frame);
}

uint32_t SoftwareSoundSystem::getVoicePosition(Voice* voice) {
    // The lock keeps the read from racing with the render loop writing the position; findSlot
    // finds nothing for a voice that is not allocated.
    lock.Lock();
    VoiceSlot* slot = findSlot(voice, FindSlotBound);
    uint32_t frame = slot != nullptr ? PositionToFrame(slot->position) : 0;
    lock.Unlock();
    return frame;
}

void SoftwareSoundSystem::setMasterVolume(uint8_t volume) {
    applyAndIssue(this, SoundCommandMasterVolume, nullptr, volume);
}

void SoftwareSoundSystem::setPanSeparation(int8_t separation) {
    applyAndIssue(this, SoundCommandPanSeparation, nullptr, ByteArgument(separation));
}

void SoftwareSoundSystem::setMasterPan(int8_t pan) {
    applyAndIssue(this, SoundCommandMasterPan, nullptr, ByteArgument(pan));
}
