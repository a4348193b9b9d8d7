#pragma once
#include "memory/ptr_array.h"

// The process-wide list of Music objects; created and destroyed by the "VXMusic" subsystem, null
// while it does not exist.
extern PtrArray* MusicRegistry;
