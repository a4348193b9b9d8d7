#include "audio/sample_entry.h"
#include "audio/sound_system.h"
#include "audio/voice.h"
#include "memory/allocator.h"

bool SoundSystem::setVoiceCount(uint16_t count) {
    bool replaced = false;
    return resizeVoicePool(count, &replaced);
}

bool SoundSystem::resizeVoicePool(uint16_t count, bool* replaced) {
    *replaced = false;
    if (count == 0) return false;
    if (count == voiceCount) return true;
    if (count > maxVoices) return false;

    if (playingVoices == 0) {
        // Voices that ended without being stopped go with the old pool; release them so that the
        // sample use counts and allocatedVoices stay true.
        for (uint16_t i = 0; i < voiceCount; ++i) releaseVoice(&voices[i]);
        MemFree(voices);
        *replaced = true;
        uint32_t bytes = static_cast<uint32_t>(count) * sizeof(Voice);
        voices = static_cast<Voice*>(MemAlloc(MemZeroFill, bytes));
        if (voices == nullptr) {
            voiceCount = 0;  // an empty pool: nothing refers to freed records
            return false;
        }
    } else if (count > voiceCount) {
        // Callers hold pointers to playing voices: the pool may only grow where it lies.
        if (!MemGrow(&voices, static_cast<uint32_t>(count) * sizeof(Voice),
                     MemInPlace | MemZeroFill))
            return false;
    } else {
        // The pool keeps its memory, but the records past the new count could no longer be
        // rendered, stopped or released: they end and are freed now, and a later grow finds them
        // free. Their owner stays, so a caller's stale pointer still reaches this system.
        for (uint16_t i = count; i < voiceCount; ++i) {
            endPlaying(&voices[i]);
            releaseVoice(&voices[i]);
        }
    }
    voiceCount = count;
    return true;
}

int32_t SoundSystem::voiceIndex(const Voice* voice) const {
    for (uint16_t i = 0; i < voiceCount; ++i)
        if (&voices[i] == voice) return i;
    return -1;
}

bool SoundSystem::endPlaying(Voice* voice) {
    if ((voice->flags & VoicePlaying) == 0) return false;
    voice->flags &= ~VoicePlaying;
    --playingVoices;
    if (voice->flags & VoiceAutoRelease) {
        releaseVoice(voice);
        return true;
    }
    return false;
}

void SoundSystem::releaseVoice(Voice* voice) {
    if ((voice->flags & VoiceAllocated) == 0) return;
    --voice->sample->useCount;
    --allocatedVoices;
    voice->flags &= ~VoiceAllocated;
}
