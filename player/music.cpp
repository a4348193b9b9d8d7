/*
 * Base of every playable piece. Construction appends the object to MusicRegistry when the registry
 * exists, and the destructor takes it out again. destroy runs the destructor and then frees the
 * block. The default operations do nothing, except setVolume, which keeps the volume.
 */
#include "player/music.h"

#include "audio/current_sound_system.h"
#include "memory/allocator.h"
#include "memory/array.h"
#include "memory/str_copy.h"
#include "player/music_registry.h"

Music::Music() : Music(CurrentSoundSystem()) {}

Music::Music(SoundSystem* system) : soundSystem(system), musicVolume(255) {
    Music* self = this;
    if (MusicRegistry != nullptr) ArrayAppend(*MusicRegistry, &self, sizeof(self));
}

Music::~Music() {
    if (MusicRegistry == nullptr) return;
    PtrArray& registry = *MusicRegistry;
    for (uint32_t i = 0; i < registry.count; ++i) {
        // The constructor appends each object once, so the search ends at the first match.
        if (registry[i] == this) {
            ArrayRemoveAt(registry, i, sizeof(void*));
            return;
        }
    }
}

void Music::destroy(uint32_t flags) {
    void* block = dynamic_cast<void*>(this);  // the most derived object starts the block
    this->~Music();
    if (flags & 1) MemFree(block);
}

void Music::play() {}
void Music::pause() {}
void Music::resume() {}
void Music::stop() {}

void Music::setVolume(uint8_t volume) {
    musicVolume = volume;
}

void Music::getName(char* buffer, uint32_t maxChars) {
    StrCopyN(buffer, "[no name]", maxChars);
}
