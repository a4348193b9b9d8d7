#pragma once
#include <cstdint>

constexpr uint32_t OsSleepForever = 0xFFFFFFFF;

// Blocks the calling thread for ms milliseconds (OsSleepForever: without end).
void OsSleep(uint32_t ms);
