// The command queue: issuing commands with their sample-time delay and executing them.
#include <algorithm>
#include <cstdint>

#include "audio/sample_entry.h"
#include "audio/software_sound_system.h"
#include "audio/voice.h"
#include "audio/voice_slot.h"
#include "platform/clock.h"

namespace {

constexpr uint64_t MicrosecondsPerSecond = 1000000;

// Start and loop positions of a slot: whole frames in 20.12, never beyond end, itself a whole
// frame (compared in frames, the position cannot overflow).
uint32_t SlotBound(uint32_t frames, uint32_t end) {
    return frames < PositionToFrame(end) ? FramesToPosition(frames) : end;
}

}  // namespace

void SoftwareSoundSystem::issueCommand(SoftwareSoundSystem* system, uint32_t type, Voice* voice,
                                       uint32_t argument, bool timed) {
    SoundCommand command;
    command.sequence = ++system->enqueuedSequence;
    command.type = type;
    command.voice = voice;
    command.argument = argument;
    command.delay = 0;

    // From a rate callback, inside the render loop: this is the frame the command belongs to.
    if (system->inRateCallbacks == 1) {
        system->executeCommand(command);
        return;
    }
    if (timed) {
        uint32_t now = static_cast<uint32_t>(ClockMicroseconds());
        uint32_t elapsed = now - system->lastStamp;
        system->lastStamp = now;
        command.delay = static_cast<uint32_t>(static_cast<uint64_t>(elapsed) * system->outputRate /
                                              MicrosecondsPerSecond);
    }
    // A command that cannot be queued is dropped; its number is given back so that a rate
    // callback registered later does not wait for it.
    if (Append(system->commandQueue, command) < 0) --system->enqueuedSequence;
}

void SoftwareSoundSystem::executeDueCommands() {
    while (commandQueue.count > 0 && commandQueue[0].delay == 0) {
        SoundCommand command = commandQueue[0];
        RemoveAt(commandQueue, 0);
        executeCommand(command);
    }
}

VoiceSlot* SoftwareSoundSystem::findSlot(Voice* voice, uint32_t mode) {
    if (slots == nullptr) return nullptr;
    // A voice that is not one of the pool's records (a stale pointer) has no slot.
    int32_t index = voiceIndex(voice);
    if (index < 0) return nullptr;
    VoiceSlot* slot = &slots[index];
    if (mode == FindSlotBound && slot->voice != voice) return nullptr;
    if (mode == FindSlotFree && slot->voice != nullptr) return nullptr;
    if ((voice->flags & VoiceAllocated) == 0) return nullptr;
    return slot;
}

void SoftwareSoundSystem::executeCommand(const SoundCommand& command) {
    // Nothing a command does reads the number: it is the command's from the start.
    executedSequence = command.sequence;
    Voice* voice = command.voice;
    VoiceSlot* slot = nullptr;
    if (command.type <= SoundCommandPosition) {
        // A voice command without its slot changes nothing. Start takes the slot free or, for a
        // voice started again without a stop, still bound to the voice.
        const bool start = command.type == SoundCommandStart;
        slot = findSlot(voice, start ? FindSlotAny : FindSlotBound);
        if (slot == nullptr || (start && slot->voice != nullptr && slot->voice != voice)) return;
    }

    switch (command.type) {
        case SoundCommandStart:
            executeStart(slot, voice, command.argument);
            break;
        case SoundCommandStop:
            if (!endPlaying(voice)) releaseVoice(voice);
            slot->state &= ~SlotPaused;
            slot->voice = nullptr;
            break;
        case SoundCommandPause:
            slot->state |= SlotPaused;
            break;
        case SoundCommandResume:
            slot->state &= ~SlotPaused;
            break;
        case SoundCommandHold:
            slot->state |= SlotHeld;
            break;
        case SoundCommandUnhold:
            slot->state &= ~SlotHeld;
            break;
        case SoundCommandVolume:
            slot->volume = static_cast<uint8_t>(command.argument);
            updateGains(slot);
            break;
        case SoundCommandFrequency: {
            slot->frequency = command.argument;
            // argument x 4096 / outputRate rounded to the nearest, halves upward, held within
            // the step's range. A ping-pong voice running backward keeps its direction.
            uint64_t magnitude = 0;
            if (outputRate != 0)
                magnitude = std::min<uint64_t>(
                    (static_cast<uint64_t>(command.argument) * 2 * FramePositionOne / outputRate +
                     1) /
                        2,
                    INT32_MAX);
            slot->step =
                slot->step < 0 ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
            break;
        }
        case SoundCommandPan:
            slot->pan = static_cast<int8_t>(static_cast<uint8_t>(command.argument));
            updateGains(slot);
            break;
        case SoundCommandPosition:
            executePosition(slot, voice, command.argument);
            break;
        case SoundCommandMasterVolume:
            renderMasterVolume = static_cast<uint8_t>(command.argument);
            updateAllGains();
            break;
        case SoundCommandPanSeparation:
            renderPanSeparation = static_cast<int8_t>(static_cast<uint8_t>(command.argument));
            updateAllGains();
            break;
        case SoundCommandMasterPan:
            renderMasterPan = static_cast<int8_t>(static_cast<uint8_t>(command.argument));
            updateAllGains();
            break;
        default:
            break;
    }
}

void SoftwareSoundSystem::executeStart(VoiceSlot* slot, Voice* voice, uint32_t startFrame) {
    const Sample& sample = voice->sample->sample;
    slot->voice = voice;
    slot->frequency = 0;
    slot->volume = 0;
    slot->pan = 0;
    slot->step = 0;
    uint32_t frames = sample.frameCount();
    if (frames > FramePositionMaxFrames)
        frames = FramePositionMaxFrames;  // the largest frame count a 20.12 position holds
    slot->end = FramesToPosition(frames);
    slot->position = SlotBound(startFrame, slot->end);
    slot->loopStart = SlotBound(sample.loopStart, slot->end);
    slot->loopEnd = SlotBound(sample.loopEnd, slot->end);
    slot->loopLength = slot->loopEnd - slot->loopStart;
}

void SoftwareSoundSystem::executePosition(VoiceSlot* slot, Voice* voice, uint32_t frame) {
    bool inside = frame < PositionToFrame(slot->end);
    if (voice->flags & VoicePlaying) {
        if (inside) {
            slot->position = FramesToPosition(frame);
        } else {
            slot->position = slot->end;
            if (endPlaying(voice)) {
                slot->voice = nullptr;
                slot->state &= ~SlotPaused;
            }
        }
    } else if (inside) {
        // An ended voice plays again from the frame.
        slot->position = FramesToPosition(frame);
        voice->flags |= VoicePlaying;
        ++playingVoices;
    } else {
        slot->position = slot->end;
    }
}
