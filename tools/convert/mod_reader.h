#pragma once
// Reads a ProTracker-style module (31 samples, 4 to 32 channels) into a TrackerModule. Throws
// FormatError naming what is wrong and where for a truncated or malformed file.
#include <cstddef>
#include <cstdint>

#include "tools/convert/tracker_module.h"

// Channel count from the signature at offset 1080 (M.K., M!K!, FLT4, 6CHN, 8CHN, 12CH, CD81, ...),
// 0 if unknown.
uint32_t ModChannelsFromTag(const char tag[4]);
bool LooksLikeMod(const uint8_t* data, size_t size);
TrackerModule ReadMod(const uint8_t* data, size_t size);
// XM-style note (1 = C-0, 49 = C-4) nearest to an Amiga period; 0 for period 0.
uint8_t ModNoteFromPeriod(uint32_t period);
