#pragma once
// Reads a FastTracker 2 module (XM) into a TrackerModule. Throws FormatError naming what is wrong
// and where for a truncated or malformed file.
#include <cstddef>
#include <cstdint>

#include "tools/convert/tracker_module.h"

bool LooksLikeXm(const uint8_t* data, size_t size);
TrackerModule ReadXm(const uint8_t* data, size_t size);
