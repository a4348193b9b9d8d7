#include "audio/converting_sound_system.h"

ConvertingSoundSystem::ConvertingSoundSystem() = default;

// Adds no state: the software sound system's destruction does everything.
ConvertingSoundSystem::~ConvertingSoundSystem() = default;
