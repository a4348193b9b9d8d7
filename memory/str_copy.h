#pragma once
#include <cstdint>

// Copies at most maxChars characters of the zero-terminated src and a terminator; dest holds
// maxChars + 1 bytes. maxChars 0 writes nothing.
void StrCopyN(char* dest, const char* src, uint32_t maxChars);
