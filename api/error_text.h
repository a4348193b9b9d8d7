#pragma once
#include <cstddef>

// Copies text into the caller's error buffer of errorSize bytes, cut to fit and always
// terminated; nothing when there is no buffer.
void CopyErrorText(char* error, size_t errorSize, const char* text);
