#pragma once

class SoundSystem;

// The process-wide current sound system: the first one constructed, until it is destroyed.
// Music objects take theirs from here.
SoundSystem* CurrentSoundSystem();
