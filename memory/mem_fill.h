#pragma once
#include <cstdint>

// Sets count bytes at dest to byteValue.
void MemFill(void* dest, uint8_t byteValue, uint32_t count);
