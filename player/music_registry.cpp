/*
 * Storage for the registry pointer, which stays null until the registry is created.
 */
#include "player/music_registry.h"

PtrArray* MusicRegistry = nullptr;
