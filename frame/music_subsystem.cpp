/*
 * init returns false when NewObject yields null, so InitSubsystems leaves this subsystem unmarked
 * and its shutdown is never called.
 */
#include "frame/music_subsystem.h"

#include "player/music_registry.h"

MusicSubsystem::MusicSubsystem() : Subsystem("VXMusic", 240) {}

bool MusicSubsystem::init() {
    MusicRegistry = NewObject<PtrArray>();
    return MusicRegistry != nullptr;
}

// The Music objects still listed are not touched.
bool MusicSubsystem::shutdown() {
    if (MusicRegistry != nullptr) MusicRegistry->destroy(DestroyAndFree);
    MusicRegistry = nullptr;
    return true;
}
