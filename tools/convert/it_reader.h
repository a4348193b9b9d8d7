#pragma once
// Reads an Impulse Tracker song (IT, instrument or sample mode) into a TrackerModule. Throws
// FormatError naming what is wrong and where for a truncated or malformed file.
#include <cstddef>
#include <cstdint>

#include "tools/convert/tracker_module.h"

bool LooksLikeIt(const uint8_t* data, size_t size);
TrackerModule ReadIt(const uint8_t* data, size_t size);
