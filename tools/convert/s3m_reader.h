#pragma once
// Reads a ScreamTracker 3 module (S3M) into a TrackerModule: its PCM instruments (AdLib ones are
// kept as empty instruments marked `adlib`), packed patterns and channel settings. Throws
// FormatError naming what is wrong and where for a truncated or malformed file.
#include <cstddef>
#include <cstdint>

#include "tools/convert/tracker_module.h"

bool LooksLikeS3m(const uint8_t* data, size_t size);
TrackerModule ReadS3m(const uint8_t* data, size_t size);
