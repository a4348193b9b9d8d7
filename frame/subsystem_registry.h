#pragma once
#include "memory/ptr_array.h"

// The process-wide list of subsystems, ordered by priority. Set up on first use, when it also
// registers the release of its storage with the exit list.
PtrArray& SubsystemRegistry();
